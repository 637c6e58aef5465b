// Kinetics of one element: light and nutrient limitation of the algae, ammonium preference,
// bottom-algae growth, sediment fluxes and the oxygen, carbon, nitrogen and pathogen terms,
// checked on a one-element network against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "modules/mdlintegral.hpp"

namespace varnok {
namespace {

constexpr double kTolerance = 1e-13;

// One element of unit volume, bottom-algae area and depth 2 m (ke H = 1 with the background
// extinction 0.5), every rate and reach rate 0 unless a test sets it, dissolved oxygen 8 mg/L,
// all radiation reaching the water photosynthetically active, and the oxygen factors of the
// exponential form with K 0: no oxygen-driven oxidation, nitrification or respiration, and
// denitrification not inhibited.
struct KineticsFixture : ::testing::Test {
  InputCounts counts{};
  ReachRecord reach{};
  ElementRecord element{};
  RateParams rates{};
  LightHeatParams lightHeat{};
  TemperatureCorrectedRates corrected{};
  IntegrationData data{};
  IntegrationState state{};
  Derivatives derivatives{};
  ElementKineticsInput input{};
  double IAT = -1.0;
  double CSOD = 7.0;
  std::ostringstream console;

  KineticsFixture() {
    counts.nElem = 1;
    counts.nHw = 1;
    INITINTEGRATION(counts, data);
    state = INTEGRATION_(counts, data);
    sizeDerivatives(derivatives, counts);
    sizeTemperatureCorrectedRates(corrected, counts.nElem);

    for (double* rate : {&reach.vsISS, &reach.khc, &reach.kdcs, &reach.kdc, &reach.khn, &reach.vsOrgN, &reach.kn,
                         &reach.ki, &reach.vdi, &reach.khp, &reach.vsOrgP, &reach.vsInorgP, &reach.vsPhyto, &reach.kdt,
                         &reach.vsDetritus, &reach.ffast, &reach.kga, &reach.kgaf, &reach.krea, &reach.kdea,
                         &reach.kreaf, &reach.kexaf, &reach.kdeaf})
      *rate = 0.0;
    element.reach = &reach;
    element.volume = 1.0;
    element.depth = 2.0;
    element.bottomAlgaeArea = 1.0;
    element.sodArea = 1.0;

    rates.o2ModelCbod = rates.o2ModelNitr = rates.o2ModelPhytoResp = rates.o2ModelBotAlgResp = OxygenAttenuation::Exponential;
    rates.o2ModelDenitr = OxygenAttenuation::Exponential;
    rates.phytoLightModel = rates.botAlgLightModel = LightModel::HalfSaturation;
    rates.rdc = 1.0;
    rates.rda = 1.0;
    rates.kqN = 1.0;
    rates.kqP = 1.0;
    lightHeat.parFraction = 1.0;
    lightHeat.keBackground = 0.5;
    lightHeat.sedimentSimulation = false;

    input.pH = 7.0;
    input.K1 = 0.0;  // all inorganic carbon is free CO2: alpha0 = 1, available carbon = C15
    input.oxygenSaturation = 8.0;
    C(3) = 8.0;
    C(15) = 0.001;
    state.TE(1, 1) = 20.0;
  }

  double& C(int k) { return state.C(k, 1); }
  double DC(int k) const { return derivatives.DC(k, 1); }

  void run() {
    elementKinetics(1, element, rates, lightHeat, corrected, state, input, IAT, CSOD, derivatives, data, console);
  }

  // Phytoplankton of 1 ug/L, unlimited by nutrients, growing at 1/d: Gp is its light factor.
  void growPhytoplankton() {
    C(11) = 1.0;
    C(7) = 10.0;
    C(10) = 10.0;
    corrected.KGAT(1) = 1.0;
  }

  // Bottom algae of 1 g/m2 with positive quotas and no subsistence quota, growing at zero
  // order 1 g/(m2 d): Gb is its light factor.
  void growBottomAlgae() {
    C(16) = 1.0;
    state.INB(1) = 1.0;
    state.IPB(1) = 1.0;
    corrected.KGAFT(1) = 1.0;
  }
};

TEST_F(KineticsFixture, LightLimitationOfBothAlgae) {
  struct Case {
    bool bottom;  // bottom algae (light at the bottom), else phytoplankton (depth mean)
    LightModel model;
    double kLight;
    double solar;
    double expected;
  };
  const Case cases[] = {
      {false, LightModel::HalfSaturation, 0.0, 0.0, 1.0},
      {false, LightModel::Smith, 0.0, 30.0, 1.0},
      {false, LightModel::Steele, 0.0, 0.0, 1.0},
      {false, LightModel::HalfSaturation, 10.0, 0.0, 0.0},
      {false, LightModel::Smith, 10.0, 0.0, 0.0},
      {false, LightModel::Steele, 10.0, 0.0, 0.0},
      {false, LightModel::HalfSaturation, 10.0, 30.0, 0.642625980491211462685},
      {false, LightModel::Smith, 10.0, 30.0, 0.865654342632845907221},
      {false, LightModel::Steele, 10.0, 30.0, 0.766216025134656592555},
      {true, LightModel::HalfSaturation, 0.0, 0.0, 1.0},  // night without a light constant
      {true, LightModel::Smith, 0.0, 0.0, 1.0},
      {true, LightModel::Steele, 0.0, 0.0, 1.0},
      {true, LightModel::HalfSaturation, 10.0, 30.0, 0.524633113581328308902},  // Ib = 30 e^-1
      {true, LightModel::Smith, 10.0, 30.0, 0.741044492335457667351},
      {true, LightModel::Steele, 10.0, 30.0, 0.994986574533015642504},
  };
  for (const Case& c : cases) {
    if (c.bottom) {
      growBottomAlgae();
      rates.botAlgLightModel = c.model;
      rates.kLightBotAlg = c.kLight;
    } else {
      growPhytoplankton();
      rates.phytoLightModel = c.model;
      rates.kLightPhyto = c.kLight;
    }
    input.solar = c.solar;
    zeroDerivatives(derivatives);
    derivatives.DC(11, 1) = 0.25;  // the transport already there
    run();
    const double growth = c.bottom ? DC(16) : DC(11) - 0.25;
    EXPECT_NEAR(growth, c.expected, kTolerance)
        << (c.bottom ? "bottom" : "phyto") << " model " << static_cast<int>(c.model) << " KL " << c.kLight << " J " << c.solar;
    EXPECT_EQ(IAT, c.solar);
  }
}

TEST_F(KineticsFixture, PhytoplanktonKineticsEnterTheTransportAsOneNetRate) {
  // Growth and settling of 2^-53 each cancel: the net rate Gp - Rp - Dp - Sp is 0 and the
  // transport of 1 stays 1. Added to the transport one term at a time, the growth would vanish
  // in the rounding of 1 + 2^-53 while the settling still took 2^-53 off.
  const double tiny = std::ldexp(1.0, -53);
  growPhytoplankton();
  corrected.KGAT(1) = tiny;
  reach.vsPhyto = tiny;
  derivatives.DC(11, 1) = 1.0;
  run();
  EXPECT_EQ(DC(11), 1.0);
}

TEST_F(KineticsFixture, AnUndefinedCarbonLimitationMakesGrowthUndefined) {
  growPhytoplankton();
  growBottomAlgae();
  C(15) = std::nan("");  // the least of the three factors is undefined, not the other two
  run();
  EXPECT_TRUE(std::isnan(DC(11)));
  EXPECT_TRUE(std::isnan(DC(16)));
}

TEST_F(KineticsFixture, BottomAlgaeGrowthModels) {
  struct Case {
    const char* model;
    double B;
    double expected;  // DC(16) with KGAFT 2, Ab 3, capacity 50
  };
  // Without algae the quotas are those of the stoichiometric composition (rna/rda = 2,
  // rpa/rda = 0.5): against q0N 1 and q0P 0.1 the nutrient factor is min(0.5, 0.8) = 0.5.
  const Case cases[] = {
      {"Zero-order", 0.0, 0.5 * 2.0 * 3.0},
      {"First-order", 0.0, 0.0},
      {"First-order", 50.0, 0.0},                        // at the carrying capacity
      {"First-order", 100.0, 2.0 * 3.0 * 100.0 * -1.0},  // above it growth is negative
  };
  rates.rna = 0.2;
  rates.rpa = 0.05;
  rates.rda = 0.1;
  rates.botAlgCapacity = 50.0;
  corrected.KGAFT(1) = 2.0;
  element.bottomAlgaeArea = 3.0;
  for (const Case& c : cases) {
    rates.botAlgGrowthModel =
        std::string_view(c.model) == "First-order" ? BottomAlgaeGrowth::FirstOrder : BottomAlgaeGrowth::ZeroOrder;
    C(16) = c.B;
    // With algae: positive quotas and no subsistence quota, nutrient factors exactly 1.
    state.INB(1) = c.B;
    state.IPB(1) = c.B;
    rates.q0N = c.B > 0.0 ? 0.0 : 1.0;
    rates.q0P = c.B > 0.0 ? 0.0 : 0.1;
    run();
    EXPECT_DOUBLE_EQ(DC(16), c.expected) << c.model << " B " << c.B;
  }
}

TEST_F(KineticsFixture, AmmoniumPreferencesOfBothAlgae) {
  struct Case {
    double NH4, NO3, Pap, Pab;
  };
  const Case cases[] = {
      {50.0, 0.0, 0.0, 1.0},
      {0.0, 100.0, 0.0, 0.0},
      {10.0, 20.0, 13.0 / 35.0, 13.0 / 35.0},  // kh 15: 200/(25 x 35) + 150/(30 x 35)
  };
  C(10) = 10.0;
  rates.rna = 1.0;
  for (const Case& c : cases) {
    // Phytoplankton growth of 1 mg/d, split between ammonium (Pap) and nitrate.
    C(7) = c.NH4;
    C(8) = c.NO3;
    C(11) = 1.0;
    C(16) = 0.0;
    corrected.KGAT(1) = 1.0;
    rates.rhoMaxN = 0.0;
    zeroDerivatives(derivatives);
    run();
    EXPECT_NEAR(DC(7), -c.Pap, kTolerance) << c.NH4 << " " << c.NO3;
    EXPECT_NEAR(DC(8), -(1.0 - c.Pap), kTolerance) << c.NH4 << " " << c.NO3;

    // Bottom-algae uptake of 1 mg N/d (empty cells, no half-saturation), split by Pab.
    C(11) = 0.0;
    C(16) = 1.0;
    state.INB(1) = 0.0;
    rates.rhoMaxN = 1.0;
    rates.kqN = 1.0;
    zeroDerivatives(derivatives);
    run();
    EXPECT_NEAR(DC(7), -c.Pab, kTolerance) << c.NH4 << " " << c.NO3;
    EXPECT_NEAR(DC(8), -(1.0 - c.Pab), kTolerance) << c.NH4 << " " << c.NO3;
    EXPECT_EQ(derivatives.DINB(1), 1.0);
  }
}

TEST_F(KineticsFixture, OxygenOfGrowthOnNitrateAndAmmoniumAndReaeration) {
  struct Case {
    double NH4, NO3, Ap, B, oxygen, expected;
  };
  // roa 1 and roc/rdc 1: 1 g O2 per unit grown on ammonium, 138/107 on nitrate; reaeration
  // KAT V (os - C3) with KAT 2 and os 8.
  const Case cases[] = {
      {0.0, 100.0, 1.0, 0.0, 8.0, 138.0 / 107.0},  // phytoplankton on nitrate
      {50.0, 0.0, 1.0, 0.0, 8.0, 138.0 / 107.0},   // Pap = 0 with ammonium alone, too
      {50.0, 0.0, 0.0, 1.0, 8.0, 1.0},             // bottom algae on ammonium (Pab = 1)
      {0.0, 100.0, 0.0, 1.0, 8.0, 138.0 / 107.0},  // bottom algae on nitrate
      {0.0, 100.0, 0.0, 0.0, 10.0, -4.0},          // above saturation oxygen leaves the water
  };
  rates.roa = 1.0;
  rates.roc = 1.0;
  C(10) = 10.0;
  corrected.KGAT(1) = 1.0;
  corrected.KAT(1) = 2.0;
  for (const Case& c : cases) {
    C(7) = c.NH4;
    C(8) = c.NO3;
    C(11) = c.Ap;
    C(16) = c.B;
    state.INB(1) = state.IPB(1) = c.B;
    corrected.KGAFT(1) = c.B;
    C(3) = c.oxygen;
    zeroDerivatives(derivatives);
    run();
    EXPECT_NEAR(DC(3), c.expected, kTolerance) << c.NH4 << " " << c.NO3 << " " << c.Ap << " " << c.B;
  }
}

TEST_F(KineticsFixture, AlkalinityAndInorganicCarbonOfPhytoplanktonGrowth) {
  // Growth of 1 mg/d on nitrate: alkalinity rises by alkPhytoNO3 x 50000 per unit; the
  // inorganic carbon falls by ticPhyto and exchanges KACT V (KH pCO2 - alpha0 C15) with the air.
  growPhytoplankton();
  C(7) = 0.0;
  C(8) = 10.0;
  rates.alkPhytoNO3 = 1.0e-6;
  rates.alkPhytoNH4 = 3.0e-6;
  rates.ticPhyto = 0.25;
  corrected.KACT(1) = 0.5;
  input.KH = 0.03125;
  rates.pCO2 = 0.03125;
  C(15) = 0.0009765625;
  run();
  EXPECT_NEAR(DC(14), 0.05, kTolerance);
  EXPECT_EQ(DC(15), -0.25);  // the air exchange cancels: KH pCO2 = C15
}

TEST_F(KineticsFixture, DissolvingDetritusSplitsBetweenSlowAndFastCbod) {
  rates.roc = 3.0;
  rates.rdc = 1.5;
  corrected.KDTT(1) = 1.0;
  C(12) = 2.0;
  for (double ffast : {0.0, 0.25, 1.0}) {
    reach.ffast = ffast;
    zeroDerivatives(derivatives);
    run();
    EXPECT_EQ(DC(12), -2.0);
    EXPECT_EQ(DC(4), 4.0 * (1.0 - ffast)) << ffast;
    EXPECT_EQ(DC(5), 4.0 * ffast) << ffast;
  }
}

TEST_F(KineticsFixture, DenitrificationNeedsFastCbodWhileTheSedimentStillTakesNitrate) {
  C(8) = 100.0;
  corrected.KIT(1) = 1.0;
  corrected.VDIT(1) = 0.5;
  element.sodArea = 4.0;
  rates.cbodDenitr = 0.01;
  rates.alkDenitr = 1.0e-6;
  struct Case {
    double fastCbod, nitrate, cbod, alkalinity;
  };
  const Case cases[] = {
      {0.0, -200.0, 0.0, 0.0},
      {0.1, -50.0 - 200.0, -0.5, 50.0 * 1.0e-6 * 50000.0},  // Den = 0.1/0.2 x 100
  };
  for (const Case& c : cases) {
    C(5) = c.fastCbod;
    zeroDerivatives(derivatives);
    run();
    EXPECT_EQ(DC(8), c.nitrate) << c.fastCbod;
    EXPECT_DOUBLE_EQ(DC(5), c.cbod) << c.fastCbod;
    EXPECT_NEAR(DC(14), c.alkalinity, kTolerance) << c.fastCbod;
  }
}

TEST_F(KineticsFixture, PathogenLightMortalityIsTheDepthMeanOfTheHourlyRadiation) {
  corrected.KPATHT(1) = 0.5;
  rates.pathLightEff = 1.0;
  C(13) = 100.0;
  input.solar = 0.0;
  run();
  EXPECT_EQ(DC(13), -50.0);

  input.solar = 24.0;  // 1 cal/(cm2 h) at the surface, (1 - e^-1) / 1 of it over the depth
  zeroDerivatives(derivatives);
  run();
  EXPECT_NEAR(DC(13), -113.212055882855767840, 1e-12);
}

TEST_F(KineticsFixture, WithoutSedimentDiagenesisTheFluxesAreThePrescribedOnes) {
  reach.prescribedSod = 1.5;
  reach.prescribedCh4Flux = 0.25;
  reach.prescribedNh4Flux = 20.0;
  reach.prescribedSrpFlux = 3.0;
  element.sodArea = 4.0;
  rates.ticCbod = 1.0;
  for (double oxygenConstant : {0.5, 0.0}) {
    rates.sedPO2Const = oxygenConstant;
    for (double oxygen : {8.0, 0.0}) {  // anoxic water with constant 0 must not give 0/0
      C(3) = oxygen;
      input.oxygenSaturation = oxygen;
      zeroDerivatives(derivatives);
      run();
      EXPECT_EQ(data.SODPR(1), 1.5);
      EXPECT_EQ(data.JCH4PR(1), 0.25);
      EXPECT_EQ(data.JNH4PR(1), 20.0);
      EXPECT_EQ(data.JNO3PR(1), 0.0);
      EXPECT_EQ(data.JSRPPR(1), 3.0) << oxygenConstant << " " << oxygen;
      EXPECT_EQ(CSOD, 7.0);  // left as it was
      // The fluxes enter the balances over the sediment area.
      EXPECT_EQ(DC(3), -6.0);
      EXPECT_EQ(DC(5), 1.0);
      EXPECT_EQ(DC(7), 80.0);
      EXPECT_EQ(DC(10), 12.0);
      EXPECT_EQ(DC(15), 7.0 * 4.0);  // whatever CSOD holds: 0 all run long when the diagenesis is off
    }
  }
}

TEST_F(KineticsFixture, PhosphateFluxIsThePrescribedPlusTheOxygenReducedSimulatedFlux) {
  // Without a simulated flux the sum is still formed: a prescribed -0 plus the simulated +0
  // gives +0. Only where the oxygen factor would be 0 / 0 (constant 0, oxygen 0) is the
  // prescribed flux taken alone; an undefined simulated flux stays undefined.
  struct Case {
    bool diagenesis;
    double prescribed, oxygenConstant, oxygen;
    double expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {false, -0.0, 0.5, 8.0, +0.0},
      {false, -0.0, 0.0, 8.0, +0.0},
      {false, -0.0, 0.0, 0.0, -0.0},
      {false, 3.0, 0.0, 0.0, 3.0},
      {true, 3.0, 0.0, 8.0, nan},  // undefined deposition: the bed model returns NaN fluxes
  };
  for (const Case& c : cases) {
    lightHeat.sedimentSimulation = c.diagenesis;
    reach.prescribedSrpFlux = c.prescribed;
    rates.sedPO2Const = c.oxygenConstant;
    C(3) = c.oxygen;
    reach.vsDetritus = c.diagenesis ? 1.0 : 0.0;
    C(12) = c.diagenesis ? nan : 0.0;
    run();
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(data.JSRPPR(1))) << c.oxygenConstant << " " << c.oxygen;
    } else {
      EXPECT_EQ(data.JSRPPR(1), c.expected) << c.oxygenConstant << " " << c.oxygen;
      EXPECT_EQ(std::signbit(data.JSRPPR(1)), std::signbit(c.expected)) << c.oxygenConstant << " " << c.oxygen;
    }
  }
}

TEST_F(KineticsFixture, SedimentDiagenesisReceivesTheDepositionAndSetsTheFluxes) {
  // Settling chosen so the three deposition fluxes are exact: JPOC = 1 + 2 g O2/(m2 d),
  // JPON = (0.5 + 1.5)/1000 g N/(m2 d), JPOP = (0.25 + 0.5 + 0.25)/1000 + 0.25/1000 g P/(m2 d).
  lightHeat.sedimentSimulation = true;
  rates.roc = 2.0;
  rates.rca = 0.5;
  rates.rdc = 1.5;
  rates.rna = 0.5;
  rates.rpa = 0.25;
  rates.kpi = 1.0;
  reach.vsPhyto = 0.25;
  reach.vsDetritus = 0.5;
  reach.vsOrgN = 0.5;
  reach.vsOrgP = 0.25;
  reach.vsInorgP = 0.25;
  reach.vsISS = 0.5;
  reach.prescribedSod = 1.5;
  reach.prescribedCh4Flux = 0.25;
  reach.prescribedNh4Flux = 20.0;
  reach.prescribedSrpFlux = 3.0;
  C(11) = 4.0;
  C(12) = 3.0;
  C(6) = 3.0;
  C(9) = 2.0;
  C(10) = 1.0;
  C(2) = 1.0;
  C(7) = 300.0;
  C(8) = 500.0;
  C(5) = 2.0;
  state.TE(1, 1) = 14.0;

  double SOD = 0, JNH4 = 0, JNO3 = 0, JCH4 = 0, JPO4 = 0, expectedCSOD = 0;
  std::ostringstream ignored;
  SEDCALCNUMNEW(3.0, 0.002, 0.001 + 0.00025, 8.0, 2.0, 14.0, SOD, JNH4, JNO3, JCH4, JPO4, 0.3, 0.5, 0.001, 2.0,
                expectedCSOD, ignored);
  for (double oxygenConstant : {0.5, 0.0}) {
    rates.sedPO2Const = oxygenConstant;
    CSOD = 7.0;
    run();
    EXPECT_EQ(CSOD, expectedCSOD);
    EXPECT_EQ(data.SODPR(1), SOD + 1.5);
    EXPECT_EQ(data.JNH4PR(1), 20.0 + 1000.0 * JNH4);
    EXPECT_EQ(data.JNO3PR(1), 1000.0 * JNO3);
    EXPECT_EQ(data.JCH4PR(1), JCH4 + 0.25);
    // With the oxygen constant 0 the simulated phosphate flux is gone.
    EXPECT_EQ(data.JSRPPR(1), oxygenConstant == 0.0 ? 3.0 : 3.0 + 1000.0 * JPO4 * 0.5 / (0.5 + 8.0));
  }
}

}  // namespace
}  // namespace varnok
