/*
 * Maps run-time types to shared objects and falls back on an optional parent registry for types
 * not held here. Objects list what they provide and need through AddType and AddDependency, and
 * Register files them under each provided type. Until VerifyDependencies has succeeded, missing
 * needs are tolerated; from then on Register checks the needs of a new object and Unregister
 * checks who still needs the old one. Objects point back to their registry weakly, so ownership
 * runs only from registry to object.
 */
#include "devkit/ObjectRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "devkit/VXLogger.h"

namespace ObjReg {
namespace {

// Readable names of run-time types, kept for the life of the process so that GetClassName
// can hand out a plain pointer.
const char* TypeName(const char* mangled) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    // Entries are never changed or erased, and an unordered_map does not move its elements when it
    // grows, so pointers handed out earlier stay valid.
    auto found = names.find(mangled);
    if (found != names.end()) return found->second.c_str();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A name that cannot be demangled is used as it is. The text is copied before the buffer,
    // which the demangler allocates with malloc, is freed.
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return names.emplace(mangled, std::move(name)).first->second.c_str();
}

bool ErrorEnabled() {
    CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(3);
}

// "<text>\tObjectRegistry <line> <signature>"
void LogError(const std::string& text, int line, const char* signature) {
    if (!ErrorEnabled()) return;
    std::string message = text + "\tObjectRegistry " + std::to_string(line) + " " + signature;
    VXLogPPError(message.c_str());
}

// These signatures are fixed log text, not derived from the functions, so they do not follow a
// rename or a changed parameter.
const char* const kRegisterSignature =
    "bool __thiscall ObjReg::CObjectRegistry::Register(class std::shared_ptr<class "
    "ObjReg::CRegisteredObjectBase>,bool)";
const char* const kUnregisterSignature =
    "class std::shared_ptr<class ObjReg::CRegisteredObjectBase> __thiscall "
    "ObjReg::CObjectRegistry::Unregister(const class type_info &)";
const char* const kVerifySignature = "bool __thiscall ObjReg::CObjectRegistry::VerifyDependencies(void)";

}  // namespace

// ---- CObjectRegistryHint ----

CObjectRegistryHint::CObjectRegistryHint() = default;

CObjectRegistryHint::CObjectRegistryHint(std::shared_ptr<CObjectRegistry> registry)
    : m_wpObjectRegistry(registry) {}

CObjectRegistryHint::CObjectRegistryHint(const CObjectRegistryHint& other) = default;

CObjectRegistryHint& CObjectRegistryHint::operator=(const CObjectRegistryHint& other) = default;

CObjectRegistryHint::~CObjectRegistryHint() = default;

std::shared_ptr<CObjectRegistry> CObjectRegistryHint::GetObjectRegistry() const {
    // Gives null when no registry was set or the registry has since been destroyed.
    return m_wpObjectRegistry.lock();
}

std::weak_ptr<CObjectRegistry> CObjectRegistryHint::SetObjectRegistry(
    std::shared_ptr<CObjectRegistry> registry) {
    // Saved before the overwrite, so that the caller can put the earlier registry back.
    std::weak_ptr<CObjectRegistry> previous = m_wpObjectRegistry;
    m_wpObjectRegistry = registry;
    return previous;
}

// ---- CRegisteredObjectBase ----

CRegisteredObjectBase::CRegisteredObjectBase() = default;

CRegisteredObjectBase::CRegisteredObjectBase(std::shared_ptr<CObjectRegistry> registry)
    : CObjectRegistryHint(std::move(registry)) {}

CRegisteredObjectBase::CRegisteredObjectBase(const CRegisteredObjectBase& other) = default;

CRegisteredObjectBase& CRegisteredObjectBase::operator=(const CRegisteredObjectBase& other) {
    if (this == &other) return *this;
    CObjectRegistryHint::operator=(other);
    m_types = other.m_types;
    m_dependencies = other.m_dependencies;
    return *this;
}

CRegisteredObjectBase::~CRegisteredObjectBase() = default;

const CRegisteredObjectBase::TypeList& CRegisteredObjectBase::GetTypes() const {
    return m_types;
}

const CRegisteredObjectBase::TypeList& CRegisteredObjectBase::GetDependencies() const {
    return m_dependencies;
}

// Called from an interface's constructor, the run-time type is that interface.
void CRegisteredObjectBase::AddType() {
    // While a constructor runs, typeid gives the class being constructed, so calls from two levels
    // of a hierarchy record two types. After construction the same call would record the most
    // derived class.
    m_types.push_back(&typeid(*this));
}

void CRegisteredObjectBase::AddDependency(const std::type_info& type) {
    m_dependencies.push_back(&type);
}

const char* CRegisteredObjectBase::GetClassName() const {
    return TypeName(typeid(*this).name());
}

// ---- CObjectRegistry ----

CObjectRegistry::CObjectRegistry() = default;

CObjectRegistry::CObjectRegistry(std::shared_ptr<CObjectRegistry> parent) : m_spParent(std::move(parent)) {}

CObjectRegistry::~CObjectRegistry() = default;

// Checks come before changes, so a refused object leaves the registry as it was. The result is
// true only if at least one provided type had no holder here; an object without types gives false.
bool CObjectRegistry::Register(std::shared_ptr<CRegisteredObjectBase> object, bool force) {
    if (!object) return false;
    if (m_bVerified) {
        DependencyMap missing;
        if (!CheckObjectDependencies(object, &missing)) {
            LogError(
                "Registration of object failed - missing dependencies: " + GetDependenciesAsString(missing),
                __LINE__, kRegisterSignature);
            return false;
        }
    }
    if (!force) {
        for (const std::type_info* type : object->GetTypes()) {
            // The lookup includes the parents, so a type held further up conflicts as well. With
            // force this check is skipped, and the new entry hides the parent's.
            std::shared_ptr<CRegisteredObjectBase> holder = GetRegisteredObject(*type);
            if (!holder) continue;
            LogError(std::string("Registration of object ") + object->GetClassName() +
                         " failed - conflicting type: " + TypeName(type->name()) + " already registered by " +
                         holder->GetClassName(),
                     __LINE__, kRegisterSignature);
            return false;
        }
    }
    bool anyNew = false;
    for (const std::type_info* type : object->GetTypes()) {
        auto& slot = m_registrations[std::type_index(*type)];
        // Example: the registry holds X. Forcing in an object with X and Y replaces X, fills Y and
        // gives true; one with X alone replaces the holder and gives false.
        if (!slot) anyNew = true;
        slot = object;
    }
    // shared_from_this works only if a shared_ptr owns the registry, so registries must be created
    // that way, as GetObjectRegistry does.
    if (anyNew) object->SetObjectRegistry(shared_from_this());
    return anyNew;
}

bool CObjectRegistry::VerifyDependencies() {
    // Success is remembered and the full check is not repeated; from here on Register and
    // Unregister do their own checks.
    if (m_bVerified) return true;
    DependencyMap missing;
    bool allPresent = true;
    // The loop goes on after a failure, so that one log entry names the gaps of all objects.
    for (const auto& object : GetAllObjects())
        if (!CheckObjectDependencies(object, &missing)) allPresent = false;
    if (!allPresent) {
        LogError("Dependency check failed: " + GetDependenciesAsString(missing), __LINE__, kVerifySignature);
        return false;
    }
    m_bVerified = true;
    return true;
}

std::shared_ptr<CRegisteredObjectBase> CObjectRegistry::GetRegisteredObject(const std::type_info& type) {
    auto found = m_registrations.find(std::type_index(type));
    // The nearest registry wins; the parent is asked only when the type has no entry here, and
    // null means nobody in the chain has it.
    if (found != m_registrations.end()) return found->second;
    if (m_spParent) return m_spParent->GetRegisteredObject(type);
    return {};
}

std::shared_ptr<CRegisteredObjectBase> CObjectRegistry::Unregister(const std::type_info& type) {
    // Only this registry is searched, so an object held by a parent cannot be removed through a
    // child.
    auto found = m_registrations.find(std::type_index(type));
    if (found == m_registrations.end()) return {};
    // This copy keeps the object alive when its map entry is erased, and hands it to the caller.
    std::shared_ptr<CRegisteredObjectBase> object = found->second;
    if (m_bVerified) {
        DependencyMap broken;
        if (CheckReverseObjectDependencies(object, &broken)) {
            LogError("Un-registration of object failed - would cause broken dependencies: " +
                         GetDependenciesAsString(broken),
                     __LINE__, kUnregisterSignature);
            return {};
        }
    }
    // Drops the entry of the requested type alone; an object filed under several types stays under
    // the others.
    m_registrations.erase(found);
    return object;
}

// A needed type missing here counts as present when the parent accepts the whole object.
bool CObjectRegistry::CheckObjectDependencies(const std::shared_ptr<CRegisteredObjectBase>& object,
                                              DependencyMap* missing) {
    bool allPresent = true;
    for (const std::type_info* needed : object->GetDependencies()) {
        if (m_registrations.count(std::type_index(*needed))) continue;
        // Null keeps the parent from listing its own gaps, so a missing type is recorded once, by
        // the registry that was asked.
        if (m_spParent && m_spParent->CheckObjectDependencies(object, nullptr)) continue;
        allPresent = false;
        const CRegisteredObjectBase& dependent = *object;
        // The key is the run-time class, so objects of the same class share one entry.
        if (missing) (*missing)[std::type_index(typeid(dependent))].push_back(needed);
    }
    return allPresent;
}

// True when another object of this registry needs a type the given object provides.
bool CObjectRegistry::CheckReverseObjectDependencies(const std::shared_ptr<CRegisteredObjectBase>& object,
                                                     DependencyMap* missing) {
    bool needed = false;
    const auto& provided = object->GetTypes();
    for (const auto& other : GetAllObjects()) {
        // An object that needs a type it provides itself does not block its own removal.
        if (other == object) continue;
        for (const std::type_info* dependency : other->GetDependencies()) {
            bool providedHere = false;
            // Types are compared by value, not by address, because one type may have several
            // type_info objects.
            for (const std::type_info* type : provided)
                if (*type == *dependency) providedHere = true;
            if (!providedHere) continue;
            needed = true;
            const CRegisteredObjectBase& dependent = *other;
            if (missing) (*missing)[std::type_index(typeid(dependent))].push_back(dependency);
        }
    }
    return needed;
}

CObjectRegistry::ObjectSet CObjectRegistry::GetAllObjects() const {
    // Collecting into a set lists an object once, even when it is registered under several types.
    ObjectSet objects;
    for (const auto& entry : m_registrations) objects.insert(entry.second);
    return objects;
}

// "A depends on [ B C ] " for each object with something listed.
std::string CObjectRegistry::GetDependenciesAsString(const DependencyMap& missing) {
    std::string text;
    for (const auto& entry : missing) {
        if (entry.second.empty()) continue;
        text += TypeName(entry.first.name());
        text += " depends on [ ";
        for (const std::type_info* type : entry.second) {
            text += TypeName(type->name());
            text += ' ';
        }
        text += "] ";
    }
    return text;
}

// ---- CObjectRegistryInstance ----

std::shared_ptr<CObjectRegistry> CObjectRegistryInstance::m_spObjectRegistry;

std::shared_ptr<CObjectRegistry> CObjectRegistryInstance::GetObjectRegistry() {
    // Created on first use, so a call after Destroy starts with a new, empty registry.
    if (!m_spObjectRegistry) m_spObjectRegistry = std::make_shared<CObjectRegistry>();
    return m_spObjectRegistry;
}

void CObjectRegistryInstance::Destroy() {
    // Releases only this reference; the registry lives on while others hold it, and object hints
    // turn null once the last one is gone.
    m_spObjectRegistry.reset();
}

}  // namespace ObjReg
