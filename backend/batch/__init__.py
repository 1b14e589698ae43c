"""The headless batch command: the editor's pipeline over many files, locally or on a Dask cluster."""
