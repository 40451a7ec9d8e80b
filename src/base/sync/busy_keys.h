#pragma once
// Names of jobs under way (a version being started or deleted, a folder receiving mods), each
// held by one job at a time. Claiming is one step under a lock, so two threads that ask at once
// cannot both get the same name. Callable from any thread.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace quelt {

class BusyKeys {
    struct State;

public:
    // Held while the job runs; dropping it (or release()) frees the name.
    class Claim {
    public:
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim() { release(); }
        void release();
        const std::string& key() const { return key_; }

    private:
        friend class BusyKeys;
        Claim(std::shared_ptr<State> state, std::string key) : state_(std::move(state)), key_(std::move(key)) {}
        std::shared_ptr<State> state_;
        std::string key_;
    };

    BusyKeys();
    // The claim on `key`, or null when another job holds it. Shared so a worker's lambda and the
    // step that runs after it can both keep it.
    std::shared_ptr<Claim> try_claim(const std::string& key);
    bool is_busy(const std::string& key) const;
    // Every name held now.
    std::set<std::string> busy() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::set<std::string> keys;
    };
    // Claims keep the names alive on their own: one that outlives its BusyKeys frees nothing freed.
    std::shared_ptr<State> state_;
};

}  // namespace quelt
