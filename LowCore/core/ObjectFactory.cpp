/*
 * Maps class ids to a name and a creator. Ids from 0 below ID_Count come from the fixed
 * kModelClasses table without locking; any other id comes from a process-wide map that
 * RegisterClass fills under a mutex. ClassName, GetClassAvailability and NewInstance all go
 * through Lookup, so an unknown id gets the null entry, which they turn into the unknown name,
 * NoClass or null.
 */
#include "LowCore/core/ObjectFactory.h"

#include <map>
#include <mutex>

namespace {

// Classes registered beyond the model's table; the model's own ids never reach it.
struct Registered {
    std::mutex lock;
    std::map<int, ClassEntry> entries;
};

Registered& Extras()
{
    // A function-local static is built on first use, and its initialization is thread-safe.
    static Registered registered;
    return registered;
}

ClassEntry Lookup(int id)
{
    if (id >= 0 && id < ID_Count)
        return kModelClasses[id];
    Registered& r = Extras();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto found = r.entries.find(id);
    return found != r.entries.end() ? found->second : ClassEntry{nullptr, nullptr};
}

} // namespace

const char* ClassName(int id)
{
    const char* name = Lookup(id).name;
    return name != nullptr ? name : ObjectsNames[ID_Unknown];
}

bool RegisterClass(int id, const char* name, Creator create)
{
    // Ids inside the model's table are refused, so a registration can never shadow a model class.
    if (id < kFirstFreeClassId || name == nullptr || create == nullptr)
        return false;
    Registered& r = Extras();
    const std::lock_guard<std::mutex> hold(r.lock);
    // emplace keeps the first entry for an id and returns false for a duplicate.
    return r.entries.emplace(id, ClassEntry{name, create}).second;
}

ClassAvailability GetClassAvailability(int id)
{
    return Lookup(id).create != nullptr ? ClassAvailability::Available : ClassAvailability::NoClass;
}

SWFObjectPtr NewInstance(int id, CSWFObject* parent, unsigned char style)
{
    const Creator create = Lookup(id).create;
    return create != nullptr ? create(parent, style) : nullptr;
}
