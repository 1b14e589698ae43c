"""A local language model run in this process on the CPU with CTranslate2.

A question becomes the model's prompt through the model's own chat template; the answer is decoded
greedily, so the same question gets the same answer. Besides answering, the model can weigh a yes
against a no for many questions at once, read from its probabilities rather than its words, which a
small model gives far more reliably than a written score.
"""

import json
import threading
from collections.abc import Sequence
from pathlib import Path

from engine.base.errors import EngineError
from engine.models.checkpoints import token_text

COMPUTE_TYPE = "float32"
"""int8 took half the time but judged passages far worse (the language model benchmark)."""
THREADS = 4
"""A fixed count, as for recognition: the same answers on any machine, and more threads than four only
wait on each other."""
ANSWER_TOKENS = 400
"""Upper bound of an answer's length; every answer asked for here is a short JSON object."""
NO_REPEAT = 3
"""No run of three tokens is written twice in one answer: the smaller model otherwise loops on a phrase
("A Social Media Channels of the 1920s: A Social Media Channels of ...") until the answer is cut off."""
_BATCH = 4


class LocalModel:
    """One model folder made by the language model conversion, loaded once."""

    def __init__(self, folder: Path):
        import ctranslate2
        from jinja2.sandbox import ImmutableSandboxedEnvironment
        from tokenizers import Tokenizer

        try:
            settings = json.loads((folder / "tokenizer_config.json").read_text())
            self._tokenizer = Tokenizer.from_file(str(folder / "tokenizer.json"))
            self._generator = ctranslate2.Generator(str(folder), device="cpu", compute_type=COMPUTE_TYPE, intra_threads=THREADS)
            self._context = json.loads((folder / "config.json").read_text()).get("max_position_embeddings") or 2048
        except (OSError, ValueError, RuntimeError) as failure:
            raise EngineError(f"The local language model in {folder} cannot be loaded: {failure}") from None
        # The template comes with the model from the hub: it may read the messages and nothing else.
        self._template = ImmutableSandboxedEnvironment().from_string(settings["chat_template"])
        self._special = {name: token_text(settings.get(name)) for name in ("bos_token", "eos_token")}
        self._end = self._special["eos_token"]
        self._yes, self._no = (self._tokenizer.encode(word, add_special_tokens=False).tokens[0] for word in ("Yes", "No"))
        # One question at a time: two at once would only share the same cores.
        self._lock = threading.Lock()

    def _prompt(self, system: str, question: str, answer_start: str) -> list[str]:
        messages = [{"role": "system", "content": system}, {"role": "user", "content": question}]
        text = self._template.render(messages=messages, add_generation_prompt=True, **self._special) + answer_start
        tokens = self._tokenizer.encode(text, add_special_tokens=False).tokens
        if len(tokens) + ANSWER_TOKENS > self._context:
            raise EngineError(f"The question is {len(tokens)} tokens long, more than the local model can read at once")
        return tokens

    def answer(self, system: str, question: str, answer_start: str = "") -> str:
        """The model's answer, which begins with `answer_start` (the model goes on from there). An answer
        started as a JSON object ends where the object closes: a small model goes on adding members."""
        prompt = self._prompt(system, question, answer_start)
        ids: list[int] = []
        with self._lock:
            steps = self._generator.generate_tokens(prompt, max_length=ANSWER_TOKENS, sampling_topk=1, end_token=self._end,
                                                    no_repeat_ngram_size=NO_REPEAT)
            try:
                for step in steps:
                    ids.append(step.token_id)
                    if answer_start.startswith("{") and closes_object(answer_start + self._tokenizer.decode(ids)):
                        break
            finally:
                steps.close()
        return answer_start + self._tokenizer.decode(ids)

    def yes_odds(self, system: str, questions: Sequence[str]) -> list[float]:
        """For each question, how much likelier the model's answer starts with "Yes" than with "No", as
        the difference of their log-probabilities."""
        prompts = [self._prompt(system, question, "") for question in questions]
        with self._lock:
            scored = self._generator.score_batch([p + [answer] for p in prompts for answer in (self._yes, self._no)],
                                                 max_batch_size=_BATCH)
        return [scored[2 * i].log_probs[-1] - scored[2 * i + 1].log_probs[-1] for i in range(len(prompts))]


def closes_object(text: str) -> bool:
    """Whether the JSON object that `text` begins with is closed in it."""
    depth, quoted, escaped = 0, False, False
    for char in text:
        if quoted:
            escaped, quoted = (False, quoted) if escaped else (char == "\\", char != '"')
        elif char == '"':
            quoted = True
        elif char in "{[":
            depth += 1
        elif char in "}]":
            depth -= 1
            if depth == 0:
                return True
    return False


_loaded: dict[Path, LocalModel] = {}
_loading = threading.Lock()


def loaded(folder: Path) -> LocalModel:
    """The model of a folder, loaded on first use; only the last one asked for is kept in memory."""
    with _loading:
        if folder not in _loaded:
            _loaded.clear()
            _loaded[folder] = LocalModel(folder)
        return _loaded[folder]
