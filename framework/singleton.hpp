#pragma once
// Services made on first use. Singleton<T>: a plain object, process-wide, created
// under its lock. SingletonMono<T>: a component, one per world, adopted from the
// scene or made on a persistent object "[Singleton]NAME".
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/world.hpp"
#include "framework/context.hpp"

namespace com::ombrik::corvanes {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

class SingletonCreator {
public:
    // T declares `friend class SingletonCreator;` and a non-public constructor without parameters.
    template <class T>
    static std::shared_ptr<T> CreateSingleton() {
        static_assert(!std::is_default_constructible_v<T>,
                      "Non-public ctor() not found! (a singleton's constructor must not be public)");
        std::shared_ptr<T> made(new T());
        static_cast<ISingleton&>(*made).OnSingletonInit();
        return made;
    }

    template <class T>
    static T* CreateSingletonMono(engine::World& world) {
        if (T* found = world.findObjectOfType<T>()) return found;
        engine::GameObject* o = world.createObject(std::string("[Singleton]") + T::kClassName);
        o->dontDestroyOnLoad = true;
        T* made = o->addComponent<T>();
        static_cast<ISingleton*>(made)->OnSingletonInit();
        return made;
    }
};

template <class T>
class Singleton : public ISingleton {
public:
    static std::shared_ptr<T> Instance() {
        {
            std::lock_guard lock(mLock);
            if (!mInstance) mInstance = SingletonCreator::CreateSingleton<T>();
        }
        return mInstance;
    }
    // Forgets the instance; its holders keep it. The next Instance makes a new one.
    static void Dispose() {
        std::lock_guard lock(mLock);
        mInstance.reset();
    }
    void OnSingletonInit() override {}

protected:
    Singleton() = default;

private:
    static inline std::shared_ptr<T> mInstance;
    static inline std::mutex mLock;
};

template <class T>
class SingletonMono : public engine::Component, public ISingleton {
public:
    // Main thread only. A destroyed component reads as missing at once.
    static T* Instance(engine::World& world) {
        auto& slot = framework::context(world).monoSingletons[std::type_index(typeid(T))];
        if (auto* held = dynamic_cast<T*>(slot.get())) return held;
        T* made = SingletonCreator::CreateSingletonMono<T>(world);
        slot = engine::Ref<engine::Component>(made);
        return made;
    }
    void OnSingletonInit() override {}

protected:
    // Clears the registration, whichever component of type T goes.
    void onDestroy() override {
        framework::context(world()).monoSingletons.erase(std::type_index(typeid(T)));
    }
};

}  // namespace com::ombrik::corvanes
