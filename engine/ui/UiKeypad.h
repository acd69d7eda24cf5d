#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Canvas;
class GameObject;
class UiButton;
class UiInputField;

/// An on-screen keypad for the canvas's digits-only inputs: a phone's browser opens no keyboard for fields
/// the game draws itself, and a mouse has none. `panel` shows while such an input has the focus and hides
/// when none has; its keys type into that input and leave the focus on it. The component sits on an object
/// that stays active, with `panel` under it; it raises that object above its siblings (the screens) when the
/// panel shows. Make the panel's own hit target `keepsFocus`, so a touch between the keys keeps the focus.
/// Build the panel shown: its first Update hides it until a field wants it.
class UiKeypad : public Component {
  public:
    UiKeypad(Canvas& canvas, GameObject& panel) : canvas_(canvas), panel_(panel) {}

    /// Makes `button` a key that types `typed` ("0" … "9"; "\b" erases the last digit, "\n" ends the edit).
    void AddKey(UiButton& button, std::string typed);
    /// The input the keys type into; nullptr while the keypad is hidden.
    UiInputField* target() const;

  protected:
    void Update(float deltaTime) override;

  private:
    void Show();

    Canvas& canvas_;
    GameObject& panel_;
};

}  // namespace engine
