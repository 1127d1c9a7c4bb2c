// InputField: filtering, keyboard editing and focus.
#include "engine/InputField.h"

#include <cctype>

#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Utf8.h"

namespace {
// Edits a text value at its end and mirrors it into a label. New text passes through Append, which
// filters it character by character: Set rebuilds the value from empty, while Update extends a
// working copy with the frame's key events. ActivateInputField saves the text for Escape and takes
// the selection, and EndEdit is the one way out of focus. RefreshDisplay derives the label and the
// placeholder from the text and the focus flag.
int CountChars(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
void PopChar(std::string& s) {
    // Removes bytes back through the lead byte, so a two-byte character goes whole instead of
    // leaving half a sequence.
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

void InputField::Append(std::string& into, const std::string& typed) const {
    for (size_t i = 0; i < typed.size();) {
        // A sequence cut off at the end of the input is limited to the bytes that remain.
        const size_t n =
            std::min(utf8::SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
        const std::string ch = typed.substr(i, n);
        i += n;
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        if (n == 1 && (c < 0x20 || c == 0x7F)) continue;  // control characters never enter a field
        // Counted anew each time because `into` grows. Rejected characters use up no room: with a
        // limit of 3, "1a23" in an integer field gives "123".
        if (characterLimit > 0 && CountChars(into) >= characterLimit) break;
        bool ok = true;
        switch (contentType) {
            case ContentType::Standard:
                break;
            case ContentType::IntegerNumber:
                // The minus sign is taken only in first place, so "-1-2" becomes "-12".
                ok = n == 1 && (std::isdigit(c) || (c == '-' && into.empty()));
                break;
            case ContentType::DecimalNumber:
                // A second point is dropped: "1.2.3" becomes "1.23".
                ok = n == 1 && (std::isdigit(c) || (c == '-' && into.empty()) ||
                                (c == '.' && into.find('.') == std::string::npos));
                break;
            case ContentType::Alphanumeric:
                ok = n == 1 && std::isalnum(c);
                break;
        }
        if (ok) into += ch;
    }
}

void InputField::Set(const std::string& value, bool sendCallback) {
    std::string next;
    Append(next, value);
    // Compared after filtering, so setting "12a" on an integer field holding "12" changes nothing
    // and notifies nobody.
    if (next == text_) return;
    text_ = next;
    RefreshDisplay();
    if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    // Returning when already focused keeps a second click from replacing the text that Escape
    // restores.
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    original_ = text_;
    EventSystem::SetSelected(this);
    RefreshDisplay();
}

void InputField::DeactivateInputField() {
    EndEdit(true);
}

void InputField::EndEdit(bool notify) {
    if (!focused_) return;
    // Cleared before the selection and the listeners are touched, so a nested call, such as one
    // through OnDeselect, stops at the check above and onEndEdit is raised once.
    focused_ = false;
    if (EventSystem::selected() == this) EventSystem::SetSelected(nullptr);
    RefreshDisplay();
    if (notify) onEndEdit.Invoke(text_);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    RefreshDisplay();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Hidden or torn down with its scene: the listeners' owners may already be gone, so no report.
    EndEdit(false);
}

void InputField::OnPointerClick(const PointerEvent&) {
    ActivateInputField();
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Working on a copy gives one onValueChanged for the whole frame, however many keys arrived.
    std::string next = text_;
    bool done = false;
    for (const auto& k : Input::keyEvents()) {
        if (!k.text.empty()) {
            Append(next, k.text);
        } else if (k.key == Key::Backspace) {
            PopChar(next);
        } else if (k.key == Key::Return || k.key == Key::KeypadEnter) {
            done = true;
            // Keys after Return in the same frame are not applied.
            break;
        } else if (k.key == Key::Escape) {
            next = original_;
            done = true;
            break;
        }
    }
    if (next != text_) {
        // Stored before the call so a listener reading text() sees the new value; on Return this
        // comes before onEndEdit.
        text_ = next;
        onValueChanged.Invoke(text_);
    }
    if (done)
        DeactivateInputField();
    else
        RefreshDisplay();
}

void InputField::RefreshDisplay() {
    // A steady caret at the end while editing; the field only ever types at its end.
    if (Text* t = textComponent.get()) t->text = focused_ ? text_ + "|" : text_;
    if (Text* p = placeholder.get()) {
        const bool show = text_.empty() && !focused_;
        if (p->enabled() != show) p->SetEnabled(show);
    }
}
