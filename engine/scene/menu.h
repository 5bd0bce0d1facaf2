// Image buttons, two-state toggles and the menus that hold them. Menus take touches first.
#pragma once

#include <functional>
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
/// "Visible" counts every ancestor; the item's world bounding box is what a touch must hit.
class Menu : public Node {
 public:
  static Ptr<Menu> create(std::vector<Ptr<MenuItem>> items);
  const char* kind() const override { return "menu"; }
  void addItem(Ptr<MenuItem> item, int z = 0, int tag = -1);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }

  /// Touch handling (the director calls these). began returns true when the menu takes the touch.
  bool touchBegan(Vec2 world);
  void touchMoved(Vec2 world);
  void touchEnded(Vec2 world);
  void touchCancelled();

 private:
  MenuItem* itemAt(Vec2 world) const;
  bool enabled_ = true;
  Ptr<MenuItem> held_;
};

}  // namespace engine
