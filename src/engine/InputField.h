// InputField: a one-line text entry. A click focuses it; while focused it takes the frame's typed text,
// Backspace removes the last character, Return or keypad Enter ends editing, Escape ends it restoring the
// text it had on focus. Editing also ends when a press lands elsewhere. onEndEdit gets the final text
// (not when the field is deactivated mid-edit: that ends editing quietly).
#pragma once
#include <string>

#include "engine/Selectable.h"
#include "engine/Text.h"
#include "engine/UIEvent.h"

class InputField : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

    ContentType contentType = ContentType::Standard;
    // Most characters kept (0: no limit), counted in characters, not bytes.
    int characterLimit = 0;
    // The label that shows the text, and the hint shown while the text is empty and not being edited.
    Handle<Text> textComponent;
    Handle<Text> placeholder;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (filtered by contentType and characterLimit); notifies onValueChanged on a change.
    void SetText(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing (raises onEndEdit) if focused. Deactivating the field ends it without onEndEdit.
    void DeactivateInputField();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override { RefreshDisplay(); }
    void OnPointerClick(const PointerEvent& e) override;
    void OnDeselect() override { DeactivateInputField(); }

private:
    void Set(const std::string& value, bool sendCallback);
    void EndEdit(bool notify);
    // Appends what contentType and characterLimit allow of `typed` to `into`.
    void Append(std::string& into, const std::string& typed) const;
    void RefreshDisplay();
    std::string text_;
    std::string original_;
    bool focused_ = false;
};
