#pragma once

#include <map>
#include <memory>

// Patterns of a conversion (masks, tweens, stream sounds, empty layers and frames, what
// each placed item becomes) are recognised by small detectors. Each registry maps a key
// to the function that makes its detector; every distiller gets fresh detectors of all
// registered keys and runs them in ascending key order.
namespace Tavro {

template <class T>
class CDetector {
public:
    virtual void operator()(T& target) = 0;
    virtual ~CDetector() = default;
};

// A detector class with the creator its registry calls and the flag that keeps the
// result of its registration.
template <class Self, class T>
class CRegisteredDetector : public CDetector<T> {
public:
    static std::unique_ptr<CDetector<T>> Create() { return std::make_unique<Self>(); }
    static inline bool m_bRegistered = false;
};

// The detectors of one distiller, by key; it owns them.
template <class Key, class T>
class CDetectorApplier {
public:
    using Detector = CDetector<T>;

    // False, and the detector dropped, when the key is taken.
    bool AddDetector(Key key, std::unique_ptr<Detector> detector)
    {
        return m_Detectors.emplace(key, std::move(detector)).second;
    }
    void ApplyDetectors(T& target)
    {
        for (auto& [key, detector] : m_Detectors)
            (*detector)(target);
    }

private:
    std::map<Key, std::unique_ptr<Detector>> m_Detectors;
};

// The registry of one key type. It is filled on first use from an explicit table (a
// FillRegistry overload for the registry's type), so no detector depends on static
// initialisation to be known.
template <class Key, class T, class Applier>
class CDetectorApplierFactory {
public:
    using Detector = CDetector<T>;
    using Creator = std::unique_ptr<Detector> (*)();
    using ApplierType = Applier;

    static CDetectorApplierFactory& GetInstance()
    {
        static CDetectorApplierFactory instance = [] {
            CDetectorApplierFactory registry;
            FillRegistry(registry);
            return registry;
        }();
        return instance;
    }

    // False when the key is taken: the first registration wins.
    bool RegisterDetectorCreator(Key key, Creator creator) { return m_Creators.emplace(key, creator).second; }
    // A new applier with one new detector per registered key.
    std::unique_ptr<Applier> CreateApplier() const
    {
        auto applier = std::make_unique<Applier>();
        for (const auto& [key, creator] : m_Creators)
            applier->AddDetector(key, creator());
        return applier;
    }

private:
    CDetectorApplierFactory() = default;

    std::map<Key, Creator> m_Creators;
};

template <class Registry>
std::unique_ptr<typename Registry::ApplierType> CreateApplier()
{
    return Registry::GetInstance().CreateApplier();
}

} // namespace Tavro
