// The social SDK as the game starts it: an initialisation check, initialise, and "the app was opened".
#pragma once

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init() = 0;
    virtual void ActivateApp() = 0;
};
