// The automation's view of the node tree: every node in drawing order with its geometry, its
// picture or text, and where a button takes touches.
#include <map>

#include "automation.h"

namespace host {

namespace {

// Gives "" for a node that is not a label, so every object has the same `text` field to read.
std::string textOf(engine::Node* n) {
  if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString();
  return "";
}

// Where each button takes touches now (see Director::touchAreas).
using TouchAreas = std::map<const engine::Node*, engine::Rect>;

// Appends `n` first and then its subtree to the one flat array `out`, so a parent comes before its
// descendants and nothing in the output records the nesting.
void describe(engine::Node* n, json_t* out, const TouchAreas& areas) {
  const engine::Vec2 pos = n->getWorldPosition();
  // Only the size is reported from this box; `x` and `y` come from the node's position, which need
  // not be a corner of it.
  const engine::Rect box = n->getWorldBoundingBox();
  const engine::Color3B c = n->getColor();
  json_t* o = json_object();
  json_object_set_new(o, "kind", json_string(n->kind()));
  json_object_set_new(o, "tag", json_integer(n->getTag()));
  json_object_set_new(o, "z", json_integer(n->getLocalZOrder()));
  json_object_set_new(o, "picture", json_string(pictureOf(n).c_str()));
  std::string text = textOf(n);
  // The length is passed so that a NUL inside the text does not cut it short. Jansson gives null
  // for invalid UTF-8, and the field is then left out.
  json_object_set_new(o, "text", json_stringn(text.data(), text.size()));
  json_object_set_new(o, "x", json_real(pos.x));
  json_object_set_new(o, "y", json_real(pos.y));
  json_object_set_new(o, "w", json_real(box.size.width));
  json_object_set_new(o, "h", json_real(box.size.height));
  json_object_set_new(o, "scale_x", json_real(n->getScaleX()));
  json_object_set_new(o, "scale_y", json_real(n->getScaleY()));
  json_object_set_new(o, "rotation", json_real(n->getRotation()));
  json_object_set_new(o, "opacity", json_integer(n->getOpacity()));
  json_object_set_new(o, "visible", json_boolean(n->isVisibleInTree()));
  json_object_set_new(o, "color", json_pack("[i,i,i]", c.r, c.g, c.b));
  json_object_set_new(o, "actions", json_integer(n->getNumberOfRunningActions()));
  auto area = areas.find(n);
  if (area != areas.end()) {
    const engine::Rect& r = area->second;
    // Here `x` and `y` are the area's lowest corner: one from (10, 20) to (110, 70) gives x 10, y
    // 20, w 100, h 50.
    json_object_set_new(o, "touch",
                        json_pack("{s:f,s:f,s:f,s:f}", "x", double(r.minX()), "y", double(r.minY()), "w",
                                  double(r.size.width), "h", double(r.size.height)));
  }
  json_array_append_new(out, o);
  for (const auto& child : n->getChildren()) describe(child.get(), out, areas);
}

}  // namespace

std::string pictureOf(engine::Node* n) {
  if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->getPictureName();
  if (auto* b = dynamic_cast<engine::MenuItemImage*>(n)) return b->getPictureName();
  if (auto* t = dynamic_cast<engine::MenuItemToggle*>(n)) return t->getPictureName();
  return "";
}

// The caller owns the returned array and must release it; a null `root` gives an empty one.
json_t* describeNodes(engine::Node* root, const HostServices* services) {
  json_t* list = json_array();
  TouchAreas areas;
  // `emplace` keeps the first entry for a node, so an area from the director wins over a panel's
  // for the same button.
  for (const auto& a : engine::Director::get()->touchAreas()) areas.emplace(a.item, a.area);
  if (services)  // a host panel's buttons, where they take touches
    for (const auto& [button, area] : services->panelTouchAreas()) areas.emplace(button, area);
  if (root) describe(root, list, areas);
  return list;
}

}  // namespace host
