// A watcher of every step by which a run changes its folders: creating a file, renaming,
// removing, making a folder. Tests put one in to fail a run at any chosen step, or to cut
// it off there as a power failure would; without one nothing is watched.
#pragma once

#include <string>

namespace galerie {

enum class TFileStep { Write, Rename, Remove, MakeFolder };

class TFileStepHook {
public:
    virtual ~TFileStepHook() = default;
    // Called before the step is taken; throwing keeps it from being taken.
    virtual void Before(TFileStep step, const std::string& path) = 0;
};

// Watches every step while alive; the previous hook comes back afterwards.
class TFileStepHookScope {
public:
    explicit TFileStepHookScope(TFileStepHook& hook);
    ~TFileStepHookScope();
    TFileStepHookScope(const TFileStepHookScope&) = delete;
    TFileStepHookScope& operator=(const TFileStepHookScope&) = delete;

private:
    TFileStepHook* previous_;
};

// Tells the hook, if there is one, about a step about to be taken; throws what it throws.
void BeforeFileStep(TFileStep step, const std::string& path);

// The same for a clean-up on a way out (a destructor): false when the hook refused it,
// and then the step is not taken.
bool FileStepAllowed(TFileStep step, const std::string& path) noexcept;

}  // namespace galerie
