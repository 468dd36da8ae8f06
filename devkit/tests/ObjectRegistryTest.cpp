/*
 * Exercises registering objects under the interfaces they provide, looking them up, removing them
 * and checking their dependencies, also with a parent registry and with the process-wide one. The
 * small classes in regtest announce their types from their constructors, and two of them name a
 * type they depend on. A successful VerifyDependencies changes the rules: from then on Register
 * and Unregister refuse a step that would leave a dependency unmet. The last test reads the
 * reasons for such refusals back from the log file.
 */
#include <gtest/gtest.h>

#include "devkit/ObjectRegistry.h"
#include "devkit/tests/LoggerTestSupport.h"

namespace regtest {
using ObjReg::CRegisteredObjectBase;

// Interfaces declare themselves in their constructors, as registrable classes do.
struct IAlpha : virtual CRegisteredObjectBase {
    // AddType gets no argument. While this body runs the object's dynamic type is IAlpha, not the
    // class derived from it, and IAlpha is the type the first test finds recorded.
    IAlpha() { AddType(); }
};
struct IBeta : virtual CRegisteredObjectBase {
    IBeta() { AddType(); }
};
struct IGamma : virtual CRegisteredObjectBase {
    IGamma() { AddType(); }
};
struct IDelta : virtual CRegisteredObjectBase {
    IDelta() { AddType(); }
};

struct Alpha : IAlpha {};
// Both interfaces derive virtually from CRegisteredObjectBase, so the object has one such base and
// one list that holds both types.
struct AlphaBeta : IAlpha, IBeta {};
struct NeedsAlpha : IGamma {
    // Names a type that has to be available in the registry; the type this object itself provides
    // is IGamma.
    NeedsAlpha() { AddDependency(typeid(IAlpha)); }
};
struct NeedsDelta : IBeta {
    NeedsDelta() { AddDependency(typeid(IDelta)); }
};
// No constructor here calls AddType, so there is no type to register it under and Register returns
// false.
struct NoTypes : CRegisteredObjectBase {};

}  // namespace regtest

namespace {
using namespace regtest;
using ObjReg::CObjectRegistry;
using ObjReg::CObjectRegistryInstance;

TEST(ObjectRegistry, ObjectsProvideTheInterfacesTheyWereBuiltThrough) {
    auto both = std::make_shared<AlphaBeta>();
    ASSERT_EQ(both->GetTypes().size(), 2u);
    // Base constructors run in the order the bases are declared, so IAlpha is recorded before
    // IBeta.
    EXPECT_EQ(*both->GetTypes().front(), typeid(IAlpha));
    EXPECT_EQ(*both->GetTypes().back(), typeid(IBeta));
    EXPECT_STREQ(both->GetClassName(), "regtest::AlphaBeta");

    auto registry = std::make_shared<CObjectRegistry>();
    EXPECT_TRUE(registry->Register(both, false));
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IAlpha)), both);
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IBeta)), both);
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IGamma)), nullptr);
    EXPECT_EQ(both->GetObjectRegistry(), registry);
    EXPECT_FALSE(registry->Register(std::make_shared<NoTypes>(), false));
}

TEST(ObjectRegistry, ConflictWithoutForceKeepsTheFirstHolder) {
    auto registry = std::make_shared<CObjectRegistry>();
    auto first = std::make_shared<Alpha>();
    auto second = std::make_shared<Alpha>();
    EXPECT_TRUE(registry->Register(first, false));
    EXPECT_FALSE(registry->Register(second, false));
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IAlpha)), first);
    // A refused object gets no link to the registry.
    EXPECT_EQ(second->GetObjectRegistry(), nullptr);
}

TEST(ObjectRegistry, ForceReplacesHoldersAndIsTrueOnlyWhenATypeWasFree) {
    auto registry = std::make_shared<CObjectRegistry>();
    auto first = std::make_shared<Alpha>();
    auto second = std::make_shared<Alpha>();
    auto both = std::make_shared<AlphaBeta>();
    ASSERT_TRUE(registry->Register(first, false));
    // False does not mean that nothing happened: second takes over IAlpha, but as that type was
    // already held, no free type was filled. The link back to the registry is not set in this case
    // either.
    EXPECT_FALSE(registry->Register(second, true));
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IAlpha)), second);
    EXPECT_EQ(second->GetObjectRegistry(), nullptr);
    // IAlpha is held by second but IBeta is free, so the result is true and the object is linked
    // to the registry.
    EXPECT_TRUE(registry->Register(both, true));
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IAlpha)), both);
    EXPECT_EQ(both->GetObjectRegistry(), registry);
}

TEST(ObjectRegistry, VerifiedRegistryRefusesObjectsWithMissingDependencies) {
    auto empty = std::make_shared<CObjectRegistry>();
    // An empty registry has nothing unmet, so it passes and counts as verified; the next Register
    // is therefore checked for dependencies.
    EXPECT_TRUE(empty->VerifyDependencies());
    EXPECT_FALSE(empty->Register(std::make_shared<NeedsDelta>(), false));
    EXPECT_EQ(empty->GetRegisteredObject(typeid(IBeta)), nullptr);

    auto registry = std::make_shared<CObjectRegistry>();
    // Before verification an object may come ahead of what it depends on, which leaves the order
    // of registration free.
    EXPECT_TRUE(registry->Register(std::make_shared<NeedsAlpha>(), false));
    EXPECT_FALSE(registry->VerifyDependencies());
    EXPECT_TRUE(registry->Register(std::make_shared<Alpha>(), false));  // still unverified
    EXPECT_TRUE(registry->VerifyDependencies());
    EXPECT_TRUE(registry->VerifyDependencies());
}

TEST(ObjectRegistry, VerifiedRegistryUnregistersOnlyWhatNobodyNeeds) {
    auto registry = std::make_shared<CObjectRegistry>();
    auto both = std::make_shared<AlphaBeta>();
    auto needsAlpha = std::make_shared<NeedsAlpha>();
    ASSERT_TRUE(registry->Register(both, false));
    ASSERT_TRUE(registry->Register(needsAlpha, false));
    ASSERT_TRUE(registry->VerifyDependencies());

    // needsAlpha depends on IAlpha, so its holder has to stay. The null result stands for a
    // refusal here and for a type that was not registered with IDelta below.
    EXPECT_EQ(registry->Unregister(typeid(IAlpha)), nullptr);
    EXPECT_EQ(registry->Unregister(typeid(IBeta)), nullptr);  // another type of the same object is needed
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IBeta)), both);
    EXPECT_EQ(registry->Unregister(typeid(IDelta)), nullptr);

    // Nothing depends on IGamma. Once its holder is out, the dependency on IAlpha goes with it,
    // and the call that was refused for IBeta above succeeds.
    EXPECT_EQ(registry->Unregister(typeid(IGamma)), needsAlpha);
    EXPECT_EQ(registry->Unregister(typeid(IBeta)), both);
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IBeta)), nullptr);
    // Unregister gives up the one type it was asked for; the same object goes on serving IAlpha.
    EXPECT_EQ(registry->GetRegisteredObject(typeid(IAlpha)), both);
}

TEST(ObjectRegistry, ChildFallsBackToItsParent) {
    auto parent = std::make_shared<CObjectRegistry>();
    auto alpha = std::make_shared<Alpha>();
    ASSERT_TRUE(parent->Register(alpha, false));
    auto child = std::make_shared<CObjectRegistry>(parent);

    EXPECT_EQ(child->GetRegisteredObject(typeid(IAlpha)), alpha);
    // Lookup falls back to the parent but removal does not, so a child can't take away what the
    // parent holds.
    EXPECT_EQ(child->Unregister(typeid(IAlpha)), nullptr);
    EXPECT_EQ(parent->GetRegisteredObject(typeid(IAlpha)), alpha);
    EXPECT_FALSE(child->Register(std::make_shared<Alpha>(), false));  // the parent's type counts as taken

    EXPECT_TRUE(child->Register(std::make_shared<NeedsAlpha>(), false));
    // The dependency on IAlpha is met by the parent's object, while NeedsAlpha itself is
    // registered in the child alone.
    EXPECT_TRUE(child->VerifyDependencies());
    EXPECT_EQ(parent->GetRegisteredObject(typeid(IGamma)), nullptr);
}

TEST(ObjectRegistry, HintIsEmptyOnceTheRegistryIsGone) {
    auto registry = std::make_shared<CObjectRegistry>();
    auto alpha = std::make_shared<Alpha>();
    ASSERT_TRUE(registry->Register(alpha, false));
    // Lets the test see the object's end without keeping it alive.
    std::weak_ptr<Alpha> watch = alpha;

    ObjReg::CObjectRegistryHint hint(registry);
    EXPECT_EQ(hint.GetObjectRegistry(), registry);
    auto other = std::make_shared<CObjectRegistry>();
    ObjReg::CObjectRegistryHint copy(hint);
    // SetObjectRegistry hands back the registry that was set before, here the one taken over from
    // hint.
    EXPECT_EQ(copy.SetObjectRegistry(other).lock(), registry);
    EXPECT_EQ(copy.GetObjectRegistry(), other);

    registry.reset();
    // other is still alive, so null here also shows that changing copy left hint as it was.
    // Neither the hint nor the registered object keeps the registry alive.
    EXPECT_EQ(hint.GetObjectRegistry(), nullptr);
    EXPECT_EQ(alpha->GetObjectRegistry(), nullptr);
    alpha.reset();
    EXPECT_TRUE(watch.expired());  // the registry released what it held
}

TEST(ObjectRegistry, ProcessRegistryIsTheSameUntilDestroyed) {
    // Holding first keeps the old registry's memory in use after Destroy, so the new one can't
    // land on the same address and the comparison below means something.
    auto first = CObjectRegistryInstance::GetObjectRegistry();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CObjectRegistryInstance::GetObjectRegistry(), first);
    ASSERT_TRUE(first->Register(std::make_shared<Alpha>(), false));
    CObjectRegistryInstance::Destroy();
    auto second = CObjectRegistryInstance::GetObjectRegistry();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetRegisteredObject(typeid(IAlpha)), nullptr);
    // Leaves no process-wide registry behind for later tests.
    CObjectRegistryInstance::Destroy();
}

using ObjectRegistryLogTest = devkittest::FreshLoggerTest;

TEST_F(ObjectRegistryLogTest, RefusalsAreLoggedWithTheirReasons) {
    StartLogger(false, 3);
    auto registry = std::make_shared<CObjectRegistry>();
    ASSERT_TRUE(registry->Register(std::make_shared<Alpha>(), false));
    // Refused because Alpha holds IAlpha: the first message. IBeta must not be taken on the way,
    // or the next registration, which provides IBeta, would fail.
    registry->Register(std::make_shared<AlphaBeta>(), false);
    ASSERT_TRUE(registry->Register(std::make_shared<NeedsDelta>(), false));
    // NeedsDelta has no IDelta to rely on, which gives the second message.
    registry->VerifyDependencies();

    auto verified = std::make_shared<CObjectRegistry>();
    ASSERT_TRUE(verified->Register(std::make_shared<Alpha>(), false));
    ASSERT_TRUE(verified->Register(std::make_shared<NeedsAlpha>(), false));
    ASSERT_TRUE(verified->VerifyDependencies());
    // This registry has passed its check, so the missing IDelta now stops the registration itself;
    // removing IAlpha is then refused because NeedsAlpha needs it.
    verified->Register(std::make_shared<NeedsDelta>(), false);
    verified->Unregister(typeid(IAlpha));
    CVXLogger::Destroy();

    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 4u);
    // One pair for each refusal, in the order of the calls above: how the message starts and how
    // it ends. What lies between the two parts is not compared.
    const std::pair<std::string, std::string> expected[] = {
        {"Registration of object regtest::AlphaBeta failed - conflicting type: regtest::IAlpha already "
         "registered "
         "by regtest::Alpha\tObjectRegistry ",
         " bool __thiscall ObjReg::CObjectRegistry::Register(class std::shared_ptr<class "
         "ObjReg::CRegisteredObjectBase>,bool)"},
        {"Dependency check failed: regtest::NeedsDelta depends on [ regtest::IDelta ] \tObjectRegistry ",
         " bool __thiscall ObjReg::CObjectRegistry::VerifyDependencies(void)"},
        {"Registration of object failed - missing dependencies: regtest::NeedsDelta depends on [ "
         "regtest::IDelta ] "
         "\tObjectRegistry ",
         " bool __thiscall ObjReg::CObjectRegistry::Register(class std::shared_ptr<class "
         "ObjReg::CRegisteredObjectBase>,bool)"},
        {"Un-registration of object failed - would cause broken dependencies: regtest::NeedsAlpha depends on "
         "[ "
         "regtest::IAlpha ] \tObjectRegistry ",
         " class std::shared_ptr<class ObjReg::CRegisteredObjectBase> __thiscall "
         "ObjReg::CObjectRegistry::Unregister(const class type_info &)"},
    };
    for (size_t i = 0; i < 4; ++i) {
        // rfind with position 0 tries just the start of the text, so a result of 0 means that the
        // message begins with the expected part.
        EXPECT_EQ(messages[i].rfind(expected[i].first, 0), 0u) << messages[i];
        EXPECT_TRUE(messages[i].ends_with(expected[i].second)) << messages[i];
    }
}

}  // namespace
