from service_http import call


def test_health_answers_ok(service_url):
    answer = call(service_url, "GET", "/health")
    assert (answer.status, answer.body) == (200, b'{"status":"ok"}')
