#pragma once

namespace TZFC {

// An object shared by reference count: made with a count of one, freed by the last Release.
class LRefCount {
public:
    LRefCount() = default;
    LRefCount(const LRefCount&) = delete;
    LRefCount& operator=(const LRefCount&) = delete;

    void AddRef() { ++m_nRefs; }
    void Release() {
        if (--m_nRefs == 0) delete this;
    }

protected:
    virtual ~LRefCount() = default;

private:
    int m_nRefs = 1;
};

}  // namespace TZFC
