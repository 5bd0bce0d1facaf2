// Image buttons, two-state toggles and the menus that hold them. Menus take touches first.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* item)>;

/// Something a menu can press. Centred on its position; its content size is its picture's.
class MenuItem : public Node {
 public:
  MenuItem();
  void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  virtual void selected();    ///< the finger is down on it
  virtual void unselected();  ///< the finger left or lifted
  virtual void activate();    ///< released over it: calls the callback

 protected:
  MenuCallback callback_;
  bool enabled_ = true, selected_ = false;
};

/// A button with a normal and a selected picture.
class MenuItemImage : public MenuItem {
 public:
  static Ptr<MenuItemImage> create(const std::string& normal, const std::string& selected, MenuCallback cb);
  const char* kind() const override { return "button"; }
  void selected() override;
  void unselected() override;
  Sprite* getNormalImage() const { return normal_.get(); }
  Sprite* getSelectedImage() const { return selected_img_.get(); }
  /// The picture shown now.
  std::string getPictureName() const;
  /// Draws the picture shown now with the button's tint, flips and opacity.
  void draw(Graphics& g, const Affine& transform, float opacity) override;

 private:
  Ptr<Sprite> normal_, selected_img_;
};

/// A button that cycles through its items (two states here); the callback sees the new state.
class MenuItemToggle : public MenuItem {
 public:
  static Ptr<MenuItemToggle> create(MenuCallback cb, std::vector<Ptr<MenuItem>> items);
  const char* kind() const override { return "toggle"; }
  void activate() override;   ///< moves to the next state, then calls the callback
  void selected() override;
  void unselected() override;
  int getSelectedIndex() const { return index_; }
  void setSelectedIndex(int i);
  MenuItem* getSelectedItem() const;
  /// The picture the current state shows ("" when it has none).
  std::string getPictureName() const;
  /// Draws the current state's item in the toggle's place.
  void draw(Graphics& g, const Affine& transform, float opacity) override;

 private:
  std::vector<Ptr<MenuItem>> items_;
  int index_ = 0;
};

/// Holds menu items. A touch that lands on a visible, enabled item of a visible menu belongs to
/// the menu: the item shows its selected picture while held and activates when released over
/// it. Menus work while the director is paused. Transparent (opacity 0) items still work.
/// "Visible" counts every ancestor. Each finger holds at most one item; two fingers hold two.
/// The director decides which item lies under a finger (its touch area, see touch_areas.h).
class Menu : public Node {
 public:
  static Ptr<Menu> create(std::vector<Ptr<MenuItem>> items);
  const char* kind() const override { return "menu"; }
  void addItem(Ptr<MenuItem> item, int z = 0, int tag = -1);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  /// True while the menu is shown and enabled, so its items take touches.
  bool takesTouches() const;
  /// The items that take touches now (visible and enabled), the topmost first.
  std::vector<MenuItem*> pressableItems() const;

  /// Touch handling, called by the director with finger `id` and the item of this menu under
  /// it (null when none). began returns true when the menu takes the touch.
  bool touchBegan(int id, MenuItem* under);
  void touchMoved(int id, MenuItem* under);
  void touchEnded(int id, MenuItem* under);
  void touchCancelled(int id);  ///< the finger's item lets go without activating
  void touchCancelled();        ///< every finger's

 private:
  bool enabled_ = true;
  std::map<int, Ptr<MenuItem>> held_;  // by finger
};

}  // namespace engine
