#include "platform/file_step_hook.h"

#include <atomic>

namespace galerie {

namespace {

std::atomic<TFileStepHook*> g_hook{nullptr};

}  // namespace

TFileStepHookScope::TFileStepHookScope(TFileStepHook& hook) : previous_(g_hook.exchange(&hook)) {}

TFileStepHookScope::~TFileStepHookScope() { g_hook.store(previous_); }

void BeforeFileStep(TFileStep step, const std::string& path) {
    if (TFileStepHook* hook = g_hook.load()) hook->Before(step, path);
}

bool FileStepAllowed(TFileStep step, const std::string& path) noexcept {
    try {
        BeforeFileStep(step, path);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace galerie
