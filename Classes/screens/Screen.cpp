// The screens' common base.
#include "screens/Screen.h"

#include <algorithm>

#include "screens/ScreenCommon.h"

namespace {

struct RoleName {
  ButtonRole role;
  const char* name;
};
// Both lookups below search this table, so a new role needs a row here to have a name and be found
// by it.
const RoleName kRoleNames[] = {
    {ButtonRole::Back, "back"},
    {ButtonRole::Pause, "pause"},
    {ButtonRole::Resume, "resume"},
    {ButtonRole::FireCannon, "fire_cannon"},
    {ButtonRole::FireRocket, "fire_rocket"},
    {ButtonRole::Continue, "continue"},
    {ButtonRole::Replay, "replay"},
    {ButtonRole::Sound, "sound"},
};

}  // namespace

const char* role_name(ButtonRole role) {
  for (const RoleName& r : kRoleNames)
    if (r.role == role) return r.name;
  return "";
}

// `role` is written only on a match; otherwise the caller's value is left as it was.
bool role_named(const std::string& name, ButtonRole& role) {
  for (const RoleName& r : kRoleNames) {
    if (name == r.name) {
      role = r.role;
      return true;
    }
  }
  return false;
}

// The callbacks screens register can hold a bare `this`, so they must leave the bridge before the
// screen is gone.
Screen::~Screen() { engine::Director::get()->bridge().removeGroup(screen_common::selectors_group); }

// Derived screens call this first, since their layout needs the size and scales. A 1024 x 768
// screen gives 0.5 for both; other proportions give two different factors.
bool Screen::init() {
  if (!engine::Layer::init()) return false;
  screen_size = engine::Director::get()->getWinSizeInPixels();
  scale_y = screen_size.height / 1536.0f;
  scale_x = screen_size.width / 2048.0f;
  return true;
}

void Screen::show_balance(int) {}

void Screen::inspect(StateVisitor& visitor) const {
  visitor.field("screen_size", engine::Vec2(screen_size.width, screen_size.height));
  visitor.field("scale_x", scale_x);
  visitor.field("scale_y", scale_y);
}

void Screen::set_role(engine::MenuItem* item, ButtonRole role) {
  if (!item) return;
  // Buttons of panels that came and went are held only here now: let them go.
  roles_.erase(
      std::remove_if(roles_.begin(), roles_.end(), [](const RoleOf& r) { return r.item->refCount() == 1; }),
      roles_.end());
  // An item already listed gets the new role in place, so each item has one entry.
  for (RoleOf& r : roles_) {
    if (r.item.get() == item) {
      r.role = role;
      return;
    }
  }
  roles_.push_back({item, role});
}

// Every menu item with a matching tag gets the role; a tag that matches none is passed over.
void Screen::set_roles(engine::Menu* menu, std::initializer_list<TagRole> table) {
  if (!menu) return;
  for (const TagRole& r : table) {
    for (const engine::Ptr<engine::Node>& child : menu->getChildren()) {
      auto* item = dynamic_cast<engine::MenuItem*>(child.get());
      if (item && item->getTag() == r.tag) set_role(item, r.role);
    }
  }
}

std::optional<ButtonRole> Screen::role_of(const engine::MenuItem* item) const {
  for (const RoleOf& r : roles_)
    if (r.item.get() == item) return r.role;
  return std::nullopt;
}
