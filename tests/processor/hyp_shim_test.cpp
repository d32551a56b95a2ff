#include "tests/processor/processor.h"

#include <gmock/gmock.h>

using testing::EndsWith;

namespace {

struct HypShim : testing::Test {
    processor cpu{sample_image(), 0x40000000};
    const uint32_t vectors = cpu.address_of("hyp_shim_vectors");

    // Runs hyp_shim_setup, which may change only r4 and r7, and gives its trace.
    std::string set_up(uint32_t mode)
    {
        cpu.cpsr = mode;
        const std::vector<uint32_t> before = registers();
        EXPECT_EQ(cpu.call("hyp_shim_setup"), stop::returned);
        cpu.set_reg(4, before[4]);
        if (mode == HYP)
            cpu.set_reg(7, before[7]);
        EXPECT_EQ(registers(), before);
        EXPECT_EQ(cpu.cpsr, mode);
        return cpu.take_trace();
    }

    std::vector<uint32_t> registers() const
    {
        std::vector<uint32_t> values;
        for (int number = 0; number <= sp; ++number)
            values.push_back(cpu.reg(number));
        return values;
    }
};

TEST_F(HypShim, IsSetUpOnlyInHypMode)
{
    EXPECT_EQ(set_up(SVC), "");

    cpu.cp15["HDCR"] = UINT32_MAX;
    cpu.cp15["SCTLR"] = 0xFFFFFFDF;
    cpu.cp15["MPIDR"] = 0x80000001;
    cpu.cp15["ID_PFR1"] = 0x0FFFFFFF;
    EXPECT_EQ(set_up(HYP), "HVBAR=" + hex(vectors) +
                               " HCR HCPTR HSTR HSCTLR ?HDCR HDCR=0x1f ?SCTLR SCTLR=0xffe7fe7f"
                               " ?MIDR VPIDR=0x412fc0f1 ?MPIDR VMPIDR=0x80000001 ?ID_PFR1");
}

TEST_F(HypShim, OpensTheGicRegistersWhereItMay)
{
    cpu.cp15["ID_PFR1"] = 0x10000000;
    cpu.cp15["ICC_HSRE"] = 0x6;
    EXPECT_THAT(set_up(HYP), EndsWith("?ID_PFR1 ?ICC_HSRE ICC_HSRE=0xf isb ?ICC_HSRE ICH_HCR"));

    cpu.answers["ICC_HSRE"] = {0, 0x8};
    EXPECT_THAT(set_up(HYP), EndsWith("?ID_PFR1 ?ICC_HSRE ICC_HSRE=0x9 isb ?ICC_HSRE"));
}

TEST_F(HypShim, SetsTheVectorBase)
{
    cpu.cp15["HVBAR"] = vectors;
    std::vector<uint32_t> expected = registers();
    expected[0] = 0;
    expected[1] = 0x5000;

    EXPECT_EQ(cpu.call("hyp_shim_set_vbar", {0x5000}), stop::returned);
    EXPECT_EQ(cpu.take_trace(), "hvc HVBAR=0x5000 eret");
    EXPECT_EQ(registers(), expected);
    EXPECT_EQ(cpu.cpsr, SVC);
}

TEST_F(HypShim, BranchesInHypMode)
{
    cpu.cp15["HVBAR"] = vectors;
    cpu.write(0x5000, test_kernel(4));
    EXPECT_EQ(cpu.call("hyp_branch_to", {0x5000}), stop::kernel_entered);
    EXPECT_EQ(cpu.take_trace(), "hvc");
    EXPECT_EQ(cpu.mode(), HYP);
}

TEST_F(HypShim, RefusesAnyOtherRequest)
{
    cpu.cp15["HVBAR"] = vectors;
    for (const uint32_t function : {2u, UINT32_MAX}) {
        cpu.before_instruction_at[vectors + 0x14] = [&] { cpu.set_reg(0, function); };
        EXPECT_EQ(cpu.call("hyp_shim_set_vbar", {0x5000}), stop::returned);
        EXPECT_EQ(cpu.reg(0), 0x0BADCA11);
        EXPECT_EQ(cpu.take_trace(), "hvc eret");
    }
}

TEST_F(HypShim, StopsAtEveryOtherException)
{
    constexpr uint32_t branch_to_self = 0xEAFFFFFE;
    EXPECT_EQ(word_at(cpu.memory(), vectors + 0x08), branch_to_self);
    for (const uint32_t table : {vectors, cpu.address_of("kernel_entry_hyp_vectors")})
        for (const uint32_t entry : {0x00, 0x04, 0x0C, 0x10, 0x18, 0x1C})
            EXPECT_EQ(word_at(cpu.memory(), table + entry), branch_to_self);
}

} // namespace
