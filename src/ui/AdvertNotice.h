// A short line over everything that says why a help asked for a video did nothing: no video was ready,
// or it was closed before its reward. It fades in, stays a moment and fades out; a new line restarts it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/AdvertAnswer.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class CanvasGroup;
class Image;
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
    // A help whose video was not there wears its video mark greyed this long (real seconds): it reads
    // as not available now, and a press still asks again.
    float unavailableSeconds = 20.0f;
    Color unavailableTint{0.62f, 0.64f, 0.7f, 0.75f};

    static const char* TextFor(AdvertAnswer answer);
    void Show(AdvertAnswer answer);
    void Show(const std::string& line);
    // The wiring a scene hands to whatever asks for videos; `mark` (optional) names the video mark of
    // the help that asked, greyed when no video was there.
    AdvertAnswered answered(std::function<GameObject*()> mark = {});
    void MarkUnavailable(GameObject* mark);
    bool markedUnavailable(const GameObject* mark) const;
    void Update() override;
    bool shown() const;
    const std::string& line() const;

private:
    Routine showing();
    RoutineId _routine = 0;
    struct Greyed {
        Handle<Image> image;
        Color colour;  // its own colour, given back when the time is up
        Handle<GameObject> mark;
        double until = 0;
    };
    std::vector<Greyed> _greyed;
};
