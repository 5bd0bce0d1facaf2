// A screen's fields as one JSON object, for the automation's "state" answer.
#include <jansson.h>

#include "automation.h"

namespace host {

namespace {

// Gathers what a screen reports about itself into one jansson object. screenState() creates the
// object, passes a visitor over it to the screen's inspect(), and returns it filled, with the
// reference now the caller's. Lists and records are built completely before they are stored under
// their name, and records() gives each index its own object and visitor, so records can hold
// further records.
class JsonFields : public StateVisitor {
 public:
  explicit JsonFields(json_t* object) : object_(object) {}

  void field(const char* name, int value) override { set(name, json_integer(value)); }
  void field(const char* name, double value) override { set(name, json_real(value)); }
  void field(const char* name, bool value) override { set(name, json_boolean(value)); }
  void field(const char* name, engine::Vec2 value) override {
    set(name, json_pack("[f,f]", double(value.x), double(value.y)));
  }
  void field(const char* name, const std::vector<int>& values) override {
    json_t* list = json_array();
    for (int v : values) json_array_append_new(list, json_integer(v));
    set(name, list);
  }
  void records(const char* name, int count,
               const std::function<void(int index, StateVisitor& fields)>& each) override {
    json_t* list = json_array();
    for (int i = 0; i < count; ++i) {
      json_t* record = json_object();
      JsonFields fields(record);
      each(i, fields);
      json_array_append_new(list, record);
    }
    set(name, list);
  }

 private:
  // Takes over the caller's reference to value, so callers must not release it; a repeated name
  // replaces the earlier value.
  void set(const char* name, json_t* value) { json_object_set_new(object_, name, value); }
  json_t* object_;
};

}  // namespace

json_t* screenState(const Screen& screen) {
  json_t* state = json_object();
  JsonFields fields(state);
  screen.inspect(fields);
  return state;
}

}  // namespace host
