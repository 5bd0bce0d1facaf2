// Menu items (image buttons, toggles) and the menus that route a touch to them.
#include "engine/scene/menu.h"

#include "engine/render/graphics.h"

namespace engine {

// ---- MenuItem --------------------------------------------------------------------------

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  Ptr<MenuItem> self(this);   // the callback may remove this item or replace the scene
  MenuCallback cb = callback_;  // and may set another callback
  cb(this);
}

// ---- MenuItemImage ---------------------------------------------------------------------

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected, MenuCallback cb) {
  Ptr<MenuItemImage> item = make<MenuItemImage>();
  item->normal_ = Sprite::create(normal);
  // Without a name the pointer stays null, and draw() and getPictureName() fall back to the normal
  // picture.
  if (!selected.empty()) item->selected_img_ = Sprite::create(selected);
  item->setCallback(std::move(cb));
  // Taken once, from the normal picture: a selected picture of another size does not change the
  // item's size while pressed.
  item->setContentSize(item->normal_->getContentSize());
  return item;
}

void MenuItemImage::selected() { MenuItem::selected(); }

void MenuItemImage::unselected() { MenuItem::unselected(); }

std::string MenuItemImage::getPictureName() const {
  if (selected_ && selected_img_ && selected_img_->getTexture()) return selected_img_->getPictureName();
  return normal_ ? normal_->getPictureName() : std::string();
}

void MenuItemImage::draw(Graphics& g, const Affine& transform, float opacity) {
  // The texture is tested too, so a selected sprite that has none falls back to the normal one
  // instead of making the button vanish.
  Sprite* shown = (selected_ && selected_img_ && selected_img_->getTexture()) ? selected_img_.get() : normal_.get();
  if (!shown || !shown->getTexture()) return;
  drawQuad(g, transform, shown->getTexture(), shown->getContentSize(), getColor(), opacity, isFlippedX(),
           isFlippedY(), BlendFunc{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha});
}

// ---- MenuItemToggle --------------------------------------------------------------------

Ptr<MenuItemToggle> MenuItemToggle::create(MenuCallback cb, std::vector<Ptr<MenuItem>> items) {
  Ptr<MenuItemToggle> t = make<MenuItemToggle>();
  // Null entries are dropped here because the other methods use the chosen item without a check.
  for (auto& i : items)
    if (i) t->items_.push_back(i);
  t->setCallback(std::move(cb));
  t->setSelectedIndex(0);
  return t;
}

void MenuItemToggle::setSelectedIndex(int i) {
  if (items_.empty()) {
    index_ = 0;
    setContentSize(Size());
    return;
  }
  // Out of range means the first state: with two items, both -1 and 2 give 0.
  if (i < 0 || i >= int(items_.size())) i = 0;
  // When the toggle is pressed, the pressed look moves from the old state's item to the new one,
  // so the old item is not left selected.
  if (selected_) items_[size_t(index_)]->unselected();
  index_ = i;
  if (selected_) items_[size_t(index_)]->selected();
  setContentSize(items_[size_t(index_)]->getContentSize());
}

MenuItem* MenuItemToggle::getSelectedItem() const {
  return items_.empty() ? nullptr : items_[size_t(index_)].get();
}

void MenuItemToggle::activate() {
  // Tested before the base class does it, or a disabled toggle would still change state.
  if (!enabled_) return;
  // The remainder wraps round: with two items, 0 goes to 1, then (1 + 1) % 2 goes back to 0. This
  // happens even when no callback is set.
  if (!items_.empty()) setSelectedIndex((index_ + 1) % int(items_.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* i = getSelectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* i = getSelectedItem()) i->unselected();
}

std::string MenuItemToggle::getPictureName() const {
  if (auto* img = dynamic_cast<MenuItemImage*>(getSelectedItem())) return img->getPictureName();
  return std::string();
}

// The items are not children of the toggle, so visit() does not reach them. The current one is
// drawn with the toggle's transform, and its own position and scale play no part.
void MenuItemToggle::draw(Graphics& g, const Affine& transform, float opacity) {
  MenuItem* item = getSelectedItem();
  if (!item || !item->isVisible()) return;
  // The state's own tint and opacity multiply the toggle's.
  item->draw(g, transform, opacity * float(item->getOpacity()) / 255.0f);
}

// ---- Menu ------------------------------------------------------------------------------

Ptr<Menu> Menu::create(std::vector<Ptr<MenuItem>> items) {
  Ptr<Menu> m = make<Menu>();
  for (auto& i : items) m->addItem(i);
  return m;
}

void Menu::addItem(Ptr<MenuItem> item, int z, int tag) { addChild(item, z, tag); }

bool Menu::takesTouches() const { return enabled_ && isRunning() && isVisibleInTree(); }

std::vector<MenuItem*> Menu::pressableItems() const {
  std::vector<MenuItem*> out;
  const auto& kids = getChildren();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // the topmost first
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (item && item->isVisible() && item->isEnabled()) out.push_back(item);
  }
  return out;
}

bool Menu::touchBegan(int id, MenuItem* under) {
  // A finger that still holds an item lets go of it first, so a repeated begin cannot leave the
  // old item selected.
  touchCancelled(id);
  if (!under || !takesTouches()) return false;
  // The touch is claimed but not recorded, so this finger's later moves and release find no entry
  // and only the first finger can activate the button.
  for (const auto& h : held_)
    if (h.second.get() == under) return true;  // a second finger on a held button only rests there
  held_[id] = under;
  under->selected();
  return true;
}

void Menu::touchMoved(int id, MenuItem* under) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  MenuItem* item = it->second.get();
  // The item stays held when the finger slides off, so sliding back selects it again. Other items
  // passed on the way are not picked up.
  const bool over = under == item;
  if (over && !item->isSelected()) item->selected();
  if (!over && item->isSelected()) item->unselected();
}

void Menu::touchEnded(int id, MenuItem* under) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  Ptr<Menu> self(this);  // the item's callback may remove this menu
  Ptr<MenuItem> item = it->second;
  // Forgotten before any callback runs, so a callback that cancels touches no longer finds this
  // press. The local pointer keeps the item alive until the end.
  held_.erase(it);
  // Must come before activate(): a toggle then lets go of the state that was pressed before moving
  // to the next.
  item->unselected();
  // Asked again because the menu may have been hidden, disabled or taken off the scene since the
  // press.
  if (under == item.get() && takesTouches()) item->activate();
}

void Menu::touchCancelled(int id) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  Ptr<MenuItem> item = it->second;
  held_.erase(it);
  item->unselected();
}

void Menu::touchCancelled() {
  std::map<int, Ptr<MenuItem>> held;
  // Emptied first, so an unselected() that calls back into this menu cannot change the map being
  // walked.
  held.swap(held_);
  for (auto& h : held) h.second->unselected();
}

}  // namespace engine
