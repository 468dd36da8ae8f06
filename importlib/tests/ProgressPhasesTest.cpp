/*
 * Checks the sums of a progress bar split into phases, where the position is the full size of the
 * finished phases plus the current phase's own position, and that the wizard utility hands out one
 * shared object.
 */
#include <gtest/gtest.h>

#include "importlib/readers/ProgressPhases.h"
#include "importlib/readers/WizardUtility.h"
#include "transcript/container/TXSessionMgr.h"

TEST(ProgressPhases, SizesPositionsAndPhases) {
    CProgressPhases p;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(p.SetPhaseSize(i, 100), 1);
    EXPECT_EQ(p.GetTotal(), 500u);
    // Setting phase 2 cuts the list to three phases.
    p.SetPhaseSize(2, 10);
    EXPECT_EQ(p.GetPhaseCount(), 3u);
    // 100 + 100 + 10.
    EXPECT_EQ(p.GetTotal(), 210u);

    p.SetPhasePos(150);
    // 150 is capped at the phase's size.
    EXPECT_EQ(p.GetPosition(), 100u);
    p.NextPhase();
    p.SetPhasePos(40);
    EXPECT_EQ(p.GetPosition(), 140u);
    p.NextPhase();
    p.SetPhasePos(11);
    // The second phase counts in full although it stopped at 40, and 11 is capped: 100 + 100 + 10.
    EXPECT_EQ(p.GetPosition(), 210u);
    p.Reset();
    EXPECT_EQ(p.GetPosition(), 0u);
    EXPECT_EQ(p.GetTotal(), 210u);
    // Growing the list adds empty phases.
    p.SetPhaseSize(6, 5);
    EXPECT_EQ(p.GetPhaseCount(), 7u);
    // Phases 3 to 5 count as 0, so 210 + 5.
    EXPECT_EQ(p.GetTotal(), 215u);
    p.Clear();
    EXPECT_EQ(p.GetTotal(), 0u);
    EXPECT_EQ(p.GetPhaseCount(), 0u);
}

TEST(WizardUtility, OneSessionManagerForTheLibrary) {
    auto first = CWizardUtility::GetWizardUtility();
    ASSERT_TRUE(first);
    EXPECT_EQ(CWizardUtility::GetWizardUtility().get(), first.get());
}
