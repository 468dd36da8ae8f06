// The user's bundle index: read, looked up, changed and written back.
#include <string>

#include "bundle/manager/PubBundleIndex.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

// Any input must load, and an index that accepts one more item must afterwards load again with
// that item in it.
void fuzzBundleIndex(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("BundleIndex.xml", data, size);
    int count = 0;
    {
        // The scope ends the first index before the second one opens the same path.
        CPubBundleIndex index;
        index.SetIndexPath(path);
        FUZZ_CHECK(index.LoadIndex());
        count = index.GetItemCount();
        FUZZ_CHECK(count >= 0);
        index.GetMaxItemID();
        CPubBundleIndexItem found;
        // The results of both lookups are ignored, as the input may or may not hold these items.
        index.FindItemByGUID("99999999-0000-4000-8000-000000000000", found);
        index.FindItemByPath("C:\\Bundles\\a.ptz", found);

        CPubBundleIndexItem item;
        item.m_strGUID = "f0000000-0000-4000-8000-00000000000f";
        item.m_strLocatorPath = "/bundles/new.ptz";
        item.m_strLocatorType = "FULL";
        if (!index.AddIndexItem(item)) return;
        // What was written must read back item for item.
        count = index.GetItemCount();
    }
    CPubBundleIndex again;
    again.SetIndexPath(path);
    FUZZ_CHECK(again.LoadIndex());
    CPubBundleIndexItem added;
    FUZZ_CHECK(again.FindItemByGUID("f0000000-0000-4000-8000-00000000000f", added));
    // The count was taken after the add, so the check holds whether the add appended an item or
    // replaced one with the same GUID.
    FUZZ_CHECK(again.GetItemCount() == count);
}

}  // namespace fuzz
