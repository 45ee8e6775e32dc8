// Rules land here with their own files.
