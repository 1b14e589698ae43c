"""Quillcut's processing engine, shared by the processing scripts and the processing service."""
