// picture_file
