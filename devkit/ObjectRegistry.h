#pragma once
#include <list>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "devkit/KelvraApi.h"

// A registry in which long-lived objects are found by the interfaces they provide, with a
// check that every object finds the interfaces it needs. Types are compared as run-time
// type records; used from one thread.
namespace ObjReg {

class CObjectRegistry;
class CRegisteredObjectBase;

// Gives an object a weak reference to the registry that holds it.
class KELVRA_API CObjectRegistryHint {
public:
    CObjectRegistryHint();
    explicit CObjectRegistryHint(std::shared_ptr<CObjectRegistry> registry);
    CObjectRegistryHint(const CObjectRegistryHint& other);
    CObjectRegistryHint& operator=(const CObjectRegistryHint& other);
    virtual ~CObjectRegistryHint();

    // Empty when the registry is gone or was never set.
    virtual std::shared_ptr<CObjectRegistry> GetObjectRegistry() const;
    // Stores the new reference and returns the previous one.
    virtual std::weak_ptr<CObjectRegistry> SetObjectRegistry(std::shared_ptr<CObjectRegistry> registry);

private:
    std::weak_ptr<CObjectRegistry> m_wpObjectRegistry;
};

// Base of a registrable object. An interface class derived from it calls AddType() in its
// own constructor (so the run-time type is the interface) and AddDependency for what it needs.
class KELVRA_API CRegisteredObjectBase : public CObjectRegistryHint {
public:
    using TypeList = std::list<const std::type_info*>;

    CRegisteredObjectBase();
    explicit CRegisteredObjectBase(std::shared_ptr<CObjectRegistry> registry);
    CRegisteredObjectBase(const CRegisteredObjectBase& other);
    CRegisteredObjectBase& operator=(const CRegisteredObjectBase& other);
    ~CRegisteredObjectBase() override;

    virtual const TypeList& GetTypes() const;
    virtual const TypeList& GetDependencies() const;
    // Appends the object's run-time type at the moment of the call.
    virtual void AddType();
    virtual void AddDependency(const std::type_info& type);

    // The object's run-time type name.
    const char* GetClassName() const;

private:
    TypeList m_types;
    TypeList m_dependencies;
};

class KELVRA_API CObjectRegistry : public std::enable_shared_from_this<CObjectRegistry> {
public:
    CObjectRegistry();
    explicit CObjectRegistry(std::shared_ptr<CObjectRegistry> parent);
    CObjectRegistry(const CObjectRegistry&) = delete;
    CObjectRegistry& operator=(const CObjectRegistry&) = delete;
    virtual ~CObjectRegistry();

    // Stores the object under each type it provides. True when at least one of them was
    // free; refused (false) on a conflict without force, or on missing dependencies once
    // verified. The registry must be owned by a shared_ptr.
    virtual bool Register(std::shared_ptr<CRegisteredObjectBase> object, bool force);
    // Checks every object's dependencies; once it succeeds the registry stays verified.
    virtual bool VerifyDependencies();
    // This registry's object for the type, else the parent's; empty when none.
    virtual std::shared_ptr<CRegisteredObjectBase> GetRegisteredObject(const std::type_info& type);
    // Removes this registry's entry for the type and returns its object; empty when there is
    // none or (once verified) when another object needs a type of that object.
    virtual std::shared_ptr<CRegisteredObjectBase> Unregister(const std::type_info& type);

protected:
    using DependencyMap = std::unordered_map<std::type_index, CRegisteredObjectBase::TypeList>;
    using ObjectSet = std::unordered_set<std::shared_ptr<CRegisteredObjectBase>>;

    bool CheckObjectDependencies(const std::shared_ptr<CRegisteredObjectBase>& object,
                                 DependencyMap* missing);
    bool CheckReverseObjectDependencies(const std::shared_ptr<CRegisteredObjectBase>& object,
                                        DependencyMap* missing);
    ObjectSet GetAllObjects() const;
    static std::string GetDependenciesAsString(const DependencyMap& missing);

private:
    std::unordered_map<std::type_index, std::shared_ptr<CRegisteredObjectBase>> m_registrations;
    bool m_bVerified = false;
    std::shared_ptr<CObjectRegistry> m_spParent;
};

// Keeps the process-wide registry.
class KELVRA_API CObjectRegistryInstance {
public:
    // The same registry on every call until Destroy; a new empty one after it.
    static std::shared_ptr<CObjectRegistry> GetObjectRegistry();
    static void Destroy();

private:
    static std::shared_ptr<CObjectRegistry> m_spObjectRegistry;
};

}  // namespace ObjReg
