/*
 * Keeps held names in one locked set that the claims share with their owner.
 */
#include "base/sync/busy_keys.h"

namespace quelt {

BusyKeys::BusyKeys() : state_(std::make_shared<State>()) {}

void BusyKeys::Claim::release() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->keys.erase(key_);
    }
    // Makes a second release do nothing, so it cannot free a name another job has claimed since.
    // It follows the lock's scope because dropping the last reference destroys the mutex.
    state_.reset();
}

std::shared_ptr<BusyKeys::Claim> BusyKeys::try_claim(const std::string& key) {
    std::lock_guard lock(state_->mutex);
    if (!state_->keys.insert(key).second) return nullptr;
    return std::shared_ptr<Claim>(new Claim(state_, key));
}

bool BusyKeys::is_busy(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    return state_->keys.count(key) > 0;
}

std::set<std::string> BusyKeys::busy() const {
    std::lock_guard lock(state_->mutex);
    return state_->keys;
}

}  // namespace quelt
