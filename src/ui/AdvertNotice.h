// A short line over everything that says why a help asked for a video did nothing: no video was ready,
// or it was closed before its reward. It fades in, stays a moment and fades out; a new line restarts it.
#pragma once
#include <string>

#include "core/AdvertAnswer.h"
#include "engine/Component.h"
#include "engine/Routine.h"

class CanvasGroup;
class Text;

class AdvertNotice : public Component {
public:
    static constexpr const char* kNoVideoText = "No video right now. Try again later.";
    static constexpr const char* kClosedEarlyText = "Watch to the end to get the reward.";

    // ---- design time ----
    GameObject* box = nullptr;  // the line's backing, shown while the line is up
    Text* text = nullptr;
    CanvasGroup* group = nullptr;
    float fadeSeconds = 0.18f;
    float holdSeconds = 2.2f;

    static const char* TextFor(AdvertAnswer answer);
    void Show(AdvertAnswer answer);
    void Show(const std::string& line);
    // The wiring a scene hands to whatever asks for videos.
    AdvertAnswered answered();
    bool shown() const;
    const std::string& line() const;

private:
    Routine showing();
    RoutineId _routine = 0;
};
