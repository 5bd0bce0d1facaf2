// A game source in a folder of Classes/: its names are checked like the others.
const char* known = "witch1.png";
const char* unknown = "no_such_nested_picture.png";
