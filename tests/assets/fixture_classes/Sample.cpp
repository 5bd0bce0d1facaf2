// Fixture for check_code_names.py: one known name, one unknown, and names the
// scanner must ignore (comments, format patterns).
#include <string>
// "commented_out.png" is not loaded
static const char* kCar = "car_body.png";
static const char* kMissing = "no_such_picture.png";
static const char* kPattern = "%s%d.png";
/* "also_ignored.mp3" */
static std::string kSound = "gun.mp3";
