// Many asynchronous host calls at once from a real page, with answers racing a reload of the page.
// Built on its own and run under AddressSanitizer and ThreadSanitizer by `make stress`.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/document_scheme.h"
#include "app/page_bridge.h"
#include "base/identity.h"
#include "base/tests/waiting.h"

namespace quillcut {
namespace {

// WebKit drops the script context it reads page messages into after ten to twenty seconds without
// messages; calls that outlast that hold its last reference, which is what once ended on a worker.
constexpr int kOutlastsScriptContextMs = 21'000;
constexpr int kCallsPerBatch = 150;

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A catalogue of calls that only take time, counting the work that has ended.
Catalogue waiting_catalogue(std::atomic<int>& ended) {
  return {{"wait", AsyncCommand{[&ended](const Args& args) -> Result<Work> {
             auto ms = args.optional_integer("ms");
             if (!ms) return std::move(ms).take_error();
             return Work([&ended, ms = ms->value_or(0)]() -> Answer {
               std::this_thread::sleep_for(std::chrono::milliseconds(ms));
               ++ended;
               return Json(ms);
             });
           }}}};
}

class TransportStress : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
    page_ = compress("<!doctype html><title>stress</title>");
    document_ = {"/index.html", "text/html", page_.data(), page_.size()};
    documents_ = {{{&document_, 1}, ""}, content_policy("", "")};
    context_ = webkit_web_context_new();
    register_document_scheme(context_, &documents_);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    bridge_ = {view_, GTK_WINDOW(window_), &dispatcher_, &scope_};
    install_page_bridge(webkit_web_view_get_user_content_manager(view_), &bridge_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loads) {
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(loads);
                     }),
                     &loads_);
  }

  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (context_ != nullptr) g_object_unref(context_);
  }

  void load(bool reload) {
    const int before = loads_;
    if (reload) {
      webkit_web_view_reload(view_);
    } else {
      webkit_web_view_load_uri(view_, (std::string(kDocumentOrigin) + "/index.html").c_str());
    }
    EXPECT_TRUE(testing::run_loop_until([&] { return loads_ > before; }, "the page to load"));
  }

  // Runs `body` as an async function in the page and gives its value as JSON text. The outcome is
  // shared with the callback, which may come after the test gave up on it.
  std::string run_script(const std::string& body) {
    struct Outcome {
      bool done = false;
      std::string json;
    };
    const auto outcome = std::make_shared<Outcome>();
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<std::shared_ptr<Outcome>> held(static_cast<std::shared_ptr<Outcome>*>(data));
          auto& out = **held;
          GError* failure = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &failure);
          if (value != nullptr) {
            gchar* text = jsc_value_to_json(value, 0);
            out.json = text != nullptr ? text : "undefined";
            g_free(text);
            g_object_unref(value);
          } else {
            out.json = std::string("error: ") + failure->message;
            g_error_free(failure);
          }
          out.done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    const auto answered = testing::run_loop_until([&] { return outcome->done; }, "the page's script to end");
    return answered ? outcome->json : std::string("error: ") + answered.message();
  }

  // Starts `count` calls, every other one lasting `ms` and the rest a burst of short ones; the
  // page counts their answers.
  void call_from_page(int count, int ms) {
    run_script("window.stress = window.stress || {answered: 0, failed: 0, calls: 0};"
               "for (let i = 0; i < " + std::to_string(count) + "; i++) {"
               "  const ms = i % 2 ? " + std::to_string(ms) + " + i : i % 7;"
               "  stress.calls++;"
               "  webkit.messageHandlers.command.postMessage({name: 'wait', args: {ms}})"
               "    .then(() => stress.answered++, () => stress.failed++);"
               "}"
               "return true;");
  }

  std::atomic<int> ended_{0};
  Dispatcher dispatcher_{waiting_catalogue(ended_)};
  FileScope scope_{{}};
  std::vector<unsigned char> page_;
  EmbeddedDocument document_{};
  SchemeDocuments documents_{};
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  PageBridge bridge_{};
  int loads_ = 0;
};

TEST_F(TransportStress, AnswersOutliveAReloadAndTheScriptContext) {
  load(false);
  call_from_page(kCallsPerBatch, kOutlastsScriptContextMs);
  // The first page's calls are answered after it is gone.
  load(true);
  call_from_page(kCallsPerBatch, kOutlastsScriptContextMs);
  // Every call sleeps past the script context's life, on a thread of its own; sanitizers slow them all.
  ASSERT_TRUE(testing::run_loop_until([&] { return ended_ == 2 * kCallsPerBatch; }, "every call's work to end",
                                      std::chrono::minutes(10)));
  const std::string counts = run_script(
      "await new Promise((done) => {"
      "  const check = () => stress.answered + stress.failed < stress.calls ? setTimeout(check, 20) : done();"
      "  check();"
      "});"
      "return [stress.answered, stress.failed];");
  EXPECT_EQ(counts, "[" + std::to_string(kCallsPerBatch) + ",0]");
}

}  // namespace
}  // namespace quillcut
