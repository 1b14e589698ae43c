"""The base of every JSON answer: its members' docstrings describe them in the schema, so the editor's
generated types carry them too."""

from pydantic import BaseModel, ConfigDict


class AnswerModel(BaseModel):
    model_config = ConfigDict(use_attribute_docstrings=True)
