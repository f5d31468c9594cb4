// usi-sim's fault option: what it accepts must fire at the request it names.
#include "FaultPlan.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrevik;

namespace
{

// One row of the table: the request as typed in the option, and the request at which the accepted
// fault must act. The two differ where the typed number has leading zeros.
struct PlannedRequest {
    const char *text;
    const char *firesAt; // nullptr: refused
};

class FaultRequestTest : public ::testing::TestWithParam<PlannedRequest>
{
};

// "page01" and "page+1" passed the option check and then never fired, because the page was
// compared as text.
TEST_P(FaultRequestTest, AcceptedRequestFiresThereRefusedOneIsNamed)
{
    const PlannedRequest &row = GetParam();
    Fault fault;
    const std::optional<std::string> error =
        FaultPlan::parse(std::string(row.text) + ":silent", fault);
    // A refused row ends here: the fault was not parsed, so there is nothing to plan.
    if (!row.firesAt) {
        ASSERT_TRUE(error) << row.text;
        EXPECT_NE(error->find("unknown request"), std::string::npos) << *error;
        return;
    }
    ASSERT_FALSE(error) << *error;
    FaultPlan plan;
    plan.add(fault);
    // The plan is asked with the plain spelling and not the typed one: the fault parsed from
    // "page01" must be found under "page1".
    const std::optional<Fault> taken = plan.take(row.firesAt);
    ASSERT_TRUE(taken) << row.text << " never fires at " << row.firesAt;
    EXPECT_EQ(taken->kind, Fault::Kind::Silent);
    // The first take removed the fault from the plan, so the same request finds nothing now.
    EXPECT_FALSE(plan.take(row.firesAt)) << "a fault acts once";
}

// Leading zeros are accepted; signs, spaces, hexadecimal and trailing letters are not. Pages count
// from 1, 99999999999 does not fit 32 bits, and "Probe" shows that case matters.
INSTANTIATE_TEST_SUITE_P(
    Requests, FaultRequestTest,
    ::testing::Values(PlannedRequest{"probe", "probe"}, PlannedRequest{"first", "first"},
                      PlannedRequest{"page1", "page1"}, PlannedRequest{"page01", "page1"},
                      PlannedRequest{"page511", "page511"}, PlannedRequest{"page0007", "page7"},
                      PlannedRequest{"page+1", nullptr}, PlannedRequest{"page-1", nullptr},
                      PlannedRequest{"page 1", nullptr}, PlannedRequest{"page0", nullptr},
                      PlannedRequest{"page", nullptr}, PlannedRequest{"page1x", nullptr},
                      PlannedRequest{"page0x1", nullptr},
                      PlannedRequest{"page99999999999", nullptr},
                      PlannedRequest{"Probe", nullptr}));

} // namespace
