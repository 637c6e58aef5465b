/*
 * Follows the kinetic rates from their input values to the figures used at one water temperature
 * and oxygen level. RATES_ turns a block of inputs into a RateParams record, replacing unusable
 * values by defaults, converting units and turning option texts into codes. REACHRATES_ then fills
 * the rates a reach leaves unset from that record. TEMPADJUST corrects the reach rates for each
 * element's temperature, after shareTemperatureFactors has grouped equal thetas, and adds wind to
 * the reaeration. SETOXYGENINHIBENHANCE works apart from this chain and needs just the oxygen
 * codes, their parameters and an oxygen value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "modules/mdlrates.hpp"

namespace varnok {
namespace {

// NaN makes every ordered comparison false, so it tells apart a check that accepts good values
// from one that rejects bad ones: just the first kind leads NaN to the default.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values of the rate block, each distinct so that an argument out of place shows. Only the
// masses (default set) and the texts are at values a model file would typically hold.
struct RateBlock {
  // With these masses gD / gA / 1000 is 0.1, the factor between amounts per chlorophyll and per
  // dry weight that the expected bottom algae values below use.
  double gC = 40, gN = 7.2, gP = 1, gD = 100, gA = 1, vsISS = 0.11;
  double kaTheta = 1.03, roc = 2.5, ron = 4.0;
  double o2ParamCbod = 0.61, o2ParamNitr = 0.62, o2ParamDenitr = 0.63, o2ParamPhytoResp = 0.64,
         o2ParamBotAlgResp = 0.65, khc = 1.01, khcTheta = 1.001, kdcs = 1.02, kdcsTheta = 1.002, kdc = 1.03,
         kdcTheta = 1.003, khn = 1.04, khnTheta = 1.004, vsOrgN = 1.05;
  double kn = 2.01, knTheta = 1.011, ki = 2.02, kiTheta = 1.012, vdi = 2.03, vdiTheta = 1.013, khp = 2.04,
         khpTheta = 1.014, vsOrgP = 2.05, vsInorgP = 2.06, sedPO2Const = 2.07, kpi = 2.08;
  double kga = 3.01, kgaTheta = 1.021, krea = 3.02, kreaTheta = 1.022, kdea = 3.03, kdeaTheta = 1.023,
         ksnPhyto = 3.04, kspPhyto = 3.05, kscPhyto = 3.06, kLightPhyto = 3.07;
  double khnxPhyto = 4.01, vsPhyto = 4.02;
  // First-order growth lets kgaf through as given. Under zero order it would be multiplied by 0.1,
  // and 4.03 would be stored as 0.403.
  Text30 botAlgGrowthModel{"First-order"};
  double kgaf = 4.03, kgafTheta = 1.031, kreaf = 4.04, kreafTheta = 1.032, kexaf = 4.05, kexafTheta = 1.033,
         kdeaf = 4.06, botAlgCapacity = 4.07;
  // ffast has to stay within 0 to 1, unlike its neighbours, because a value outside that range is
  // stored as 0 and the field check would fail.
  double kdeafTheta = 1.041, ksnBotAlg = 5.01, kspBotAlg = 5.02, kscBotAlg = 5.03, kLightBotAlg = 5.04,
         khnxBotAlg = 5.05, kdt = 5.06, kdtTheta = 1.042, ffast = 0.55, vsDetritus = 5.07;
  // These six are given per chlorophyll and stored per dry weight, so they are divided by 0.1 and
  // not multiplied: 6.01 becomes 60.1.
  double q0N = 6.01, q0P = 6.02, rhoMaxN = 6.03, rhoMaxP = 6.04, kqN = 6.05, kqP = 6.06;
  double kpath = 7.01, kpathTheta = 1.051, vsPathogen = 7.02, pathLightEff = 7.03;
  double pCO2 = 0.000347;
  Text30 o2ModelCbod{"Exponential"}, o2ModelNitr{"Exponential"}, o2ModelDenitr{"Exponential"},
      o2ModelPhytoResp{"Exponential"}, o2ModelBotAlgResp{"Exponential"}, phytoLightModel{"Half saturation"},
      botAlgLightModel{"Half saturation"};
  Text30 reaerationModel{"Churchill"}, windReaerationModel{"Wanninkhof"};
  double userReaerationCoeff = 3.93, userReaerationVelocityExp = 0.5, userReaerationDepthExp = 1.5;

  // Copies the block into RateInputs name by name and runs the real conversion. Since the block
  // itself is not changed, a test can edit a few fields and build again from the same block. An
  // input added to RateInputs has to be added here too, or the tests will not pass it on.
  RateParams build() const {
    RateInputs r;
    r.gC = gC, r.gN = gN, r.gP = gP, r.gD = gD, r.gA = gA, r.vsISS = vsISS;
    r.kaTheta = kaTheta, r.roc = roc, r.ron = ron;
    r.o2ParamCbod = o2ParamCbod, r.o2ParamNitr = o2ParamNitr, r.o2ParamDenitr = o2ParamDenitr;
    r.o2ParamPhytoResp = o2ParamPhytoResp, r.o2ParamBotAlgResp = o2ParamBotAlgResp;
    r.khc = khc, r.khcTheta = khcTheta, r.kdcs = kdcs, r.kdcsTheta = kdcsTheta, r.kdc = kdc, r.kdcTheta = kdcTheta;
    r.khn = khn, r.khnTheta = khnTheta, r.vsOrgN = vsOrgN;
    r.kn = kn, r.knTheta = knTheta, r.ki = ki, r.kiTheta = kiTheta, r.vdi = vdi, r.vdiTheta = vdiTheta;
    r.khp = khp, r.khpTheta = khpTheta, r.vsOrgP = vsOrgP, r.vsInorgP = vsInorgP, r.sedPO2Const = sedPO2Const;
    r.kpi = kpi;
    r.kga = kga, r.kgaTheta = kgaTheta, r.krea = krea, r.kreaTheta = kreaTheta, r.kdea = kdea;
    r.kdeaTheta = kdeaTheta, r.ksnPhyto = ksnPhyto, r.kspPhyto = kspPhyto, r.kscPhyto = kscPhyto;
    r.kLightPhyto = kLightPhyto;
    r.khnxPhyto = khnxPhyto, r.vsPhyto = vsPhyto, r.botAlgGrowthModel = botAlgGrowthModel;
    r.kgaf = kgaf, r.kgafTheta = kgafTheta, r.kreaf = kreaf, r.kreafTheta = kreafTheta, r.kexaf = kexaf;
    r.kexafTheta = kexafTheta, r.kdeaf = kdeaf, r.botAlgCapacity = botAlgCapacity;
    r.kdeafTheta = kdeafTheta, r.ksnBotAlg = ksnBotAlg, r.kspBotAlg = kspBotAlg, r.kscBotAlg = kscBotAlg;
    r.kLightBotAlg = kLightBotAlg, r.khnxBotAlg = khnxBotAlg, r.kdt = kdt, r.kdtTheta = kdtTheta;
    r.ffast = ffast, r.vsDetritus = vsDetritus;
    r.q0N = q0N, r.q0P = q0P, r.rhoMaxN = rhoMaxN, r.rhoMaxP = rhoMaxP, r.kqN = kqN, r.kqP = kqP;
    r.kpath = kpath, r.kpathTheta = kpathTheta, r.vsPathogen = vsPathogen, r.pathLightEff = pathLightEff;
    r.pCO2 = pCO2;
    r.o2ModelCbod = o2ModelCbod, r.o2ModelNitr = o2ModelNitr, r.o2ModelDenitr = o2ModelDenitr;
    r.o2ModelPhytoResp = o2ModelPhytoResp, r.o2ModelBotAlgResp = o2ModelBotAlgResp;
    r.phytoLightModel = phytoLightModel, r.botAlgLightModel = botAlgLightModel;
    r.reaerationModel = reaerationModel, r.windReaerationModel = windReaerationModel;
    r.userReaerationCoeff = userReaerationCoeff, r.userReaerationVelocityExp = userReaerationVelocityExp;
    r.userReaerationDepthExp = userReaerationDepthExp;
    return RATES_(r);
  }
};

// The defaults are single-precision constants widened to double, so 2.67 is held as
// 2.6700000762939453. The comparison is exact on purpose: writing the defaults as double literals
// would change these figures and fail the test.
TEST(RateParams, DefaultRecordHoldsTheSinglePrecisionDefaults) {
  const RateParams p;
  EXPECT_EQ(p.roc, 2.6700000762939453);
  EXPECT_EQ(p.ron, 4.5700001716613770);
  EXPECT_EQ(p.kaTheta, 1.0240000486373901);
  for (double theta : {p.khcTheta, p.kdcsTheta, p.kdcTheta, p.khnTheta, p.knTheta, p.kiTheta, p.vdiTheta, p.khpTheta,
                       p.kreaTheta, p.kdeaTheta, p.kreafTheta, p.kdeafTheta, p.kexafTheta, p.kdtTheta})
    EXPECT_EQ(theta, 1.0499999523162842);
  // Both growth thetas have a default of their own, 1.066, and so stay out of the 1.05 group
  // above.
  EXPECT_EQ(p.kgaTheta, 1.0659999847412109);
  EXPECT_EQ(p.kgafTheta, 1.0659999847412109);
  EXPECT_EQ(p.kpathTheta, 1.0700000524520874);
  EXPECT_EQ(p.khnxPhyto, 15.0);
  EXPECT_EQ(p.khnxBotAlg, 15.0);
  EXPECT_EQ(p.botAlgGrowthModel, BottomAlgaeGrowth::ZeroOrder);
  EXPECT_EQ(p.kga, 0.0);
  EXPECT_EQ(p.ffast, 0.0);
  EXPECT_EQ(p.gA, 0.0);
  EXPECT_EQ(p.reaerationModel, ReaerationFormula::Internal);
}

// Guards the long list of assignments between input and record. Most fields must come through
// unchanged; the expected column carries the factor 0.1 where bottom algae values change their
// unit, for example 4.07 x 0.1 = 0.407 for the capacity.
TEST(RateParams, EveryInputReachesItsOwnField) {
  const RateBlock in;
  const RateParams p = in.build();
  // Pairs each stored value with its expected one under a name, so that a failure in the loop
  // tells which field went wrong.
  struct Field {
    const char* name;
    double stored, expected;
  } fields[] = {
      {"gA", p.gA, 1},
      {"gD", p.gD, 100},
      {"vsISS", p.vsISS, 0.11},
      {"kaTheta", p.kaTheta, 1.03},
      {"roc", p.roc, 2.5},
      {"userReaerationCoeff", p.userReaerationCoeff, 3.93},
      {"userReaerationVelocityExp", p.userReaerationVelocityExp, 0.5},
      {"userReaerationDepthExp", p.userReaerationDepthExp, 1.5},
      {"o2ParamCbod", p.o2ParamCbod, 0.61},
      {"o2ParamNitr", p.o2ParamNitr, 0.62},
      {"o2ParamDenitr", p.o2ParamDenitr, 0.63},
      {"o2ParamPhytoResp", p.o2ParamPhytoResp, 0.64},
      {"o2ParamBotAlgResp", p.o2ParamBotAlgResp, 0.65},
      {"khc", p.khc, 1.01},
      {"khcTheta", p.khcTheta, 1.001},
      {"kdcs", p.kdcs, 1.02},
      {"kdcsTheta", p.kdcsTheta, 1.002},
      {"kdc", p.kdc, 1.03},
      {"kdcTheta", p.kdcTheta, 1.003},
      {"khn", p.khn, 1.04},
      {"khnTheta", p.khnTheta, 1.004},
      {"vsOrgN", p.vsOrgN, 1.05},
      {"kn", p.kn, 2.01},
      {"knTheta", p.knTheta, 1.011},
      {"ki", p.ki, 2.02},
      {"kiTheta", p.kiTheta, 1.012},
      {"vdi", p.vdi, 2.03},
      {"vdiTheta", p.vdiTheta, 1.013},
      {"khp", p.khp, 2.04},
      {"khpTheta", p.khpTheta, 1.014},
      {"vsOrgP", p.vsOrgP, 2.05},
      {"vsInorgP", p.vsInorgP, 2.06},
      {"sedPO2Const", p.sedPO2Const, 2.07},
      {"kpi", p.kpi, 2.08},
      {"kga", p.kga, 3.01},
      {"kgaTheta", p.kgaTheta, 1.021},
      {"krea", p.krea, 3.02},
      {"kreaTheta", p.kreaTheta, 1.022},
      {"kdea", p.kdea, 3.03},
      {"kdeaTheta", p.kdeaTheta, 1.023},
      {"ksnPhyto", p.ksnPhyto, 3.04},
      {"kspPhyto", p.kspPhyto, 3.05},
      {"kscPhyto", p.kscPhyto, 3.06},
      {"kLightPhyto", p.kLightPhyto, 3.07},
      {"khnxPhyto", p.khnxPhyto, 4.01},
      {"vsPhyto", p.vsPhyto, 4.02},
      {"kgaf (first order)", p.kgaf, 4.03},
      {"kgafTheta", p.kgafTheta, 1.031},
      {"kreaf", p.kreaf, 4.04},
      {"kreafTheta", p.kreafTheta, 1.032},
      {"kexaf", p.kexaf, 4.05},
      {"kexafTheta", p.kexafTheta, 1.033},
      {"kdeaf", p.kdeaf, 4.06},
      {"botAlgCapacity", p.botAlgCapacity, 4.07 * 0.1},
      {"kdeafTheta", p.kdeafTheta, 1.041},
      {"ksnBotAlg", p.ksnBotAlg, 5.01},
      {"kspBotAlg", p.kspBotAlg, 5.02},
      {"kscBotAlg", p.kscBotAlg, 5.03},
      {"kLightBotAlg", p.kLightBotAlg, 5.04},
      {"khnxBotAlg", p.khnxBotAlg, 5.05},
      {"kdt", p.kdt, 5.06},
      {"kdtTheta", p.kdtTheta, 1.042},
      {"ffast", p.ffast, 0.55},
      {"vsDetritus", p.vsDetritus, 5.07},
      {"q0N", p.q0N, 6.01 / 0.1},
      {"q0P", p.q0P, 6.02 / 0.1},
      {"rhoMaxN", p.rhoMaxN, 6.03 / 0.1},
      {"rhoMaxP", p.rhoMaxP, 6.04 / 0.1},
      {"kqN", p.kqN, 6.05 / 0.1},
      {"kqP", p.kqP, 6.06 / 0.1},
      {"kpath", p.kpath, 7.01},
      {"kpathTheta", p.kpathTheta, 1.051},
      {"vsPathogen", p.vsPathogen, 7.02},
      {"pathLightEff", p.pathLightEff, 7.03},
      {"pCO2", p.pCO2, 0.000347},
  };
  // Compares within a few units in the last place, because the converted fields may round
  // differently from the products and quotients written in the table.
  for (const Field& f : fields) EXPECT_DOUBLE_EQ(f.stored, f.expected) << f.name;
  // ron is stored divided by 1000, so the 4.0 of the block becomes 0.004.
  EXPECT_DOUBLE_EQ(p.ron, 0.004);
  EXPECT_EQ(p.reaerationModel, ReaerationFormula::Churchill);
  // The wind option is stored twice, as the text that was read and as the code that selects the
  // formula.
  EXPECT_EQ(p.windReaerationModel.trimmed(), "Wanninkhof");
  EXPECT_EQ(p.windReaeration, WindReaeration::Wanninkhof);
  EXPECT_EQ(p.botAlgGrowthModel, BottomAlgaeGrowth::FirstOrder);
}

TEST(RateParams, StoichiometricDefaultsAndDerivedRatios) {
  RateBlock in;
  // Zero and negative masses both count as not given. The record is then built as if the masses
  // were 40, 7.2, 1, 100 and 1, and the ratios below follow from these.
  in.gC = 0;
  in.gN = -1;
  in.gP = 0;
  in.gD = 0;
  in.gA = -2;
  in.roc = 0;
  in.ron = 0;
  const RateParams p = in.build();
  EXPECT_EQ(p.gA, 1.0);
  EXPECT_EQ(p.gD, 100.0);
  // Dry weight over carbon, 100 / 40. The carbon default shows here and in rca, as no mass of
  // carbon is compared directly.
  EXPECT_EQ(p.rdc, 2.5);
  EXPECT_EQ(p.rna, 7.199999809265137);  // the single-precision default mass of nitrogen
  EXPECT_EQ(p.rpa, 1.0);
  // rda and rca carry a division by 1000, 100 / 1 / 1000 and 40 / 1 / 1000, while rna and rpa
  // above are plain quotients of the masses.
  EXPECT_EQ(p.rda, 0.1);
  EXPECT_EQ(p.rca, 0.04);
  EXPECT_EQ(p.roc, 2.6700000762939453);
  EXPECT_EQ(p.ron, 4.5700001716613770 / 1000);
  // roa is the product of rca and roc, so it has to be derived after roc has received its default.
  EXPECT_DOUBLE_EQ(p.roa, 0.04 * 2.6700000762939453);
  EXPECT_DOUBLE_EQ(p.alkPhytoNH4, 4.40251572327044e-7);
  EXPECT_DOUBLE_EQ(p.alkPhytoNO3, 5.660377358490566e-7);
  EXPECT_DOUBLE_EQ(p.alkN, 7.142857142857143e-8);
  EXPECT_DOUBLE_EQ(p.alkP, 6.451612903225806e-8);
  EXPECT_DOUBLE_EQ(p.alkDenitr, 7.142857142857143e-8);
  EXPECT_DOUBLE_EQ(p.alkNitr, 1.4285714285714285e-7);
  EXPECT_DOUBLE_EQ(p.cbodDenitr, 2.8607143674577986e-3);  // 5 x 2.67 x 12 / 56 / 1000
  // Equal to rca / 12 / 1000 with rca = 0.04.
  EXPECT_DOUBLE_EQ(p.ticPhyto, 3.3333333333333333e-6);
  EXPECT_DOUBLE_EQ(p.ticCbod, 3.121098537532738e-5);  // 1 / 12 / 2.67 / 1000
  // Equal to 1 / rdc / 12 / 1000 with rdc = 2.5, ten times the phytoplankton figure above.
  EXPECT_DOUBLE_EQ(p.ticBotAlg, 3.3333333333333333e-5);

  // ron given as 4.57 divides the same way; roa follows roc.
  in.ron = 4.57;
  in.roc = 3.0;
  // The masses left at zero still take their defaults, so just the divisor changes: rca = 40 / 2 /
  // 1000 = 0.02, rna = 7.2 / 2 = 3.6 and rda = 100 / 2 / 1000 = 0.05.
  in.gA = 2;
  const RateParams q = in.build();
  EXPECT_DOUBLE_EQ(q.ron, 0.00457);
  EXPECT_DOUBLE_EQ(q.roa, 0.02 * 3.0);
  EXPECT_DOUBLE_EQ(q.rna, 3.5999999046325684);
  EXPECT_DOUBLE_EQ(q.rda, 0.05);
}

// A theta, roc, ron or half-saturation constant khnx has to be greater than zero to replace its
// default. Zero, a negative number and NaN cover the three ways to miss that, and the last one
// fails if the check is turned round into a test for values at or below zero.
TEST(RateParams, ValuesOutOfRangeKeepTheirDefaults) {
  for (double bad : {0.0, -1.0, kNaN}) {
    RateBlock in;
    in.kaTheta = in.roc = in.ron = bad;
    in.khcTheta = in.kdcsTheta = in.kdcTheta = in.khnTheta = in.knTheta = in.kiTheta = in.vdiTheta = in.khpTheta = bad;
    in.kgaTheta = in.kreaTheta = in.kdeaTheta = in.kgafTheta = in.kreafTheta = in.kexafTheta = in.kdeafTheta = bad;
    in.kdtTheta = in.kpathTheta = in.khnxPhyto = in.khnxBotAlg = bad;
    const RateParams p = in.build();
    const RateParams defaults;
    // These fourteen thetas share one default, so a single field of the default record can stand
    // for all of them.
    for (double theta : {p.khcTheta, p.kdcsTheta, p.kdcTheta, p.khnTheta, p.knTheta, p.kiTheta, p.vdiTheta,
                         p.khpTheta, p.kreaTheta, p.kdeaTheta, p.kreafTheta, p.kexafTheta, p.kdeafTheta, p.kdtTheta})
      EXPECT_EQ(theta, defaults.khcTheta) << bad;
    EXPECT_EQ(p.kgaTheta, defaults.kgaTheta) << bad;
    EXPECT_EQ(p.kgafTheta, defaults.kgafTheta) << bad;
    EXPECT_EQ(p.kpathTheta, defaults.kpathTheta) << bad;
    EXPECT_EQ(p.kaTheta, defaults.kaTheta) << bad;
    EXPECT_EQ(p.roc, defaults.roc) << bad;
    // The default of ron goes through the same division as an input, so a built record holds about
    // 0.00457 where a default-constructed one holds 4.57.
    EXPECT_EQ(p.ron, defaults.ron / 1000) << bad;
    EXPECT_EQ(p.khnxPhyto, 15.0) << bad;
    EXPECT_EQ(p.khnxBotAlg, 15.0) << bad;
  }

  struct Case {
    // For ffast both ends of 0 to 1 are valid and anything outside becomes 0; it is not clipped to
    // the nearer end, so 1.2 gives 0 and not 1. The user coefficient has no upper limit here, and
    // negative values and NaN become 0.
    double read, stored;
  } ffast[] = {{1.2, 0}, {-0.1, 0}, {kNaN, 0}, {1, 1}, {0, 0}, {0.3, 0.3}},
    userCoeff[] = {{-1, 0}, {0, 0}, {kNaN, 0}, {2.5, 2.5}};
  for (const Case& c : ffast) {
    RateBlock in;
    in.ffast = c.read;
    EXPECT_EQ(in.build().ffast, c.stored) << c.read;
  }
  for (const Case& c : userCoeff) {
    RateBlock in;
    in.userReaerationCoeff = c.read;
    EXPECT_EQ(in.build().userReaerationCoeff, c.stored) << c.read;
  }
}

// Texts are matched by exact spelling and case. Blanks at the end do not matter, but one in front
// does, as " Steele" shows. An unknown text is not an error: it falls back to Exponential for
// oxygen and to half saturation for light.
TEST(RateParams, OptionTextsBecomeCodes) {
  struct Case {
    const char* text;
    OxygenAttenuation oxygen;
    LightModel light;
  } cases[] = {{"Half saturation", OxygenAttenuation::HalfSaturation, LightModel::HalfSaturation},
               {"Half saturation   ", OxygenAttenuation::HalfSaturation, LightModel::HalfSaturation},
               {"half saturation", OxygenAttenuation::Exponential, LightModel::HalfSaturation},
               {"2nd order", OxygenAttenuation::SecondOrder, LightModel::HalfSaturation},
               {"Exponential", OxygenAttenuation::Exponential, LightModel::HalfSaturation},
               {"", OxygenAttenuation::Exponential, LightModel::HalfSaturation},
               {"Smith", OxygenAttenuation::Exponential, LightModel::Smith},
               {"Steele", OxygenAttenuation::Exponential, LightModel::Steele},
               {"smith", OxygenAttenuation::Exponential, LightModel::HalfSaturation},
               {" Steele", OxygenAttenuation::Exponential, LightModel::HalfSaturation}};
  for (const Case& c : cases) {
    RateBlock in;
    // One text goes to both kinds of option, so every row also checks that a name of one kind is
    // unknown to the other: "Smith" leaves oxygen at Exponential, and "2nd order" leaves light at
    // half saturation.
    in.o2ModelCbod = in.o2ModelNitr = in.o2ModelDenitr = in.o2ModelPhytoResp = in.o2ModelBotAlgResp = Text30(c.text);
    in.phytoLightModel = in.botAlgLightModel = Text30(c.text);
    const RateParams p = in.build();
    for (OxygenAttenuation code : {p.o2ModelCbod, p.o2ModelNitr, p.o2ModelDenitr, p.o2ModelPhytoResp, p.o2ModelBotAlgResp})
      EXPECT_EQ(code, c.oxygen) << c.text;
    EXPECT_EQ(p.phytoLightModel, c.light) << c.text;
    EXPECT_EQ(p.botAlgLightModel, c.light) << c.text;
  }

  // Each field takes its own text.
  RateBlock in;
  // Neighbouring options get different texts, and two are left at the block's "Exponential", so a
  // text handed to the wrong field changes at least one code below.
  in.o2ModelCbod = Text30("Half saturation");
  in.o2ModelDenitr = Text30("2nd order");
  in.o2ModelBotAlgResp = Text30("Half saturation");
  in.phytoLightModel = Text30("Steele");
  in.botAlgLightModel = Text30("Smith");
  const RateParams p = in.build();
  EXPECT_EQ(p.o2ModelCbod, OxygenAttenuation::HalfSaturation);
  EXPECT_EQ(p.o2ModelNitr, OxygenAttenuation::Exponential);
  EXPECT_EQ(p.o2ModelDenitr, OxygenAttenuation::SecondOrder);
  EXPECT_EQ(p.o2ModelPhytoResp, OxygenAttenuation::Exponential);
  EXPECT_EQ(p.o2ModelBotAlgResp, OxygenAttenuation::HalfSaturation);
  EXPECT_EQ(p.phytoLightModel, LightModel::Steele);
  EXPECT_EQ(p.botAlgLightModel, LightModel::Smith);
}

TEST(RateParams, ReaerationFormulaNamesAreKeptOthersAreInternal) {
  // The loop leaves out the last entry of the name table; the name of Internal is checked by
  // itself afterwards.
  for (std::size_t i = 0; i + 1 < kReaerationFormulaNames.size(); ++i) {
    RateBlock in;
    in.reaerationModel = Text30(kReaerationFormulaNames[i]);
    // The position in the name table is used as the enum value, so names and enumerators must keep
    // the same order. A formula inserted in one of them has to go to the same place in the other.
    EXPECT_EQ(in.build().reaerationModel, static_cast<ReaerationFormula>(i));
    EXPECT_EQ(reaerationFormulaName(in.build().reaerationModel), kReaerationFormulaNames[i]);
  }
  EXPECT_EQ(reaerationFormulaName(ReaerationFormula::Internal), "Internal");
  // The wind text is kept for the report; "None" is told apart from other texts without a formula.
  const std::pair<const char*, WindReaeration> winds[] = {{"Banks-Herrera", WindReaeration::BanksHerrera},
                                                          {"Wanninkhof  ", WindReaeration::Wanninkhof},
                                                          {"None", WindReaeration::None},
                                                          {"none", WindReaeration::Unnamed}};
  for (const auto& [text, wind] : winds) {
    RateBlock in;
    in.windReaerationModel = Text30(text);
    EXPECT_EQ(in.build().windReaeration, wind) << text;
  }
  // Abbreviated, wrongly cased and empty texts select Internal for the water formula. For the wind
  // they select Unnamed and not None, while the text itself is stored as it was read.
  for (const char* other : {"Internal", "internal", "Owens", "churchill", ""}) {
    RateBlock in;
    in.reaerationModel = Text30(other);
    in.windReaerationModel = Text30(other);
    const RateParams p = in.build();
    EXPECT_EQ(p.reaerationModel, ReaerationFormula::Internal) << other;
    EXPECT_EQ(p.windReaerationModel.trimmed(), other);
    EXPECT_EQ(p.windReaeration, WindReaeration::Unnamed) << other;
  }
}

TEST(RateParams, BottomAlgaeInputsPerChlorophyllBecomePerDryWeight) {
  RateBlock in;
  in.gD = 50;
  in.gA = 2;  // 1 mg A = 0.025 g D
  in.botAlgGrowthModel = Text30("first-order");
  // With the factor 50 / 2 / 1000 = 0.025, amounts per chlorophyll are multiplied and quotas are
  // divided: 50 becomes 1.25, 100 becomes 2.5, 0.5 becomes 20 and 0.01 becomes 0.4.
  in.kgaf = 50;
  in.botAlgCapacity = 100;
  in.q0N = 0.5;
  in.kqP = 0.01;
  RateParams p = in.build();
  // The lower-case text is not recognised, so growth falls back to zero order, and that is why
  // kgaf is converted in this first build.
  EXPECT_EQ(p.botAlgGrowthModel, BottomAlgaeGrowth::ZeroOrder);
  EXPECT_DOUBLE_EQ(p.kgaf, 1.25);
  EXPECT_DOUBLE_EQ(p.botAlgCapacity, 2.5);
  EXPECT_DOUBLE_EQ(p.q0N, 20.0);
  EXPECT_DOUBLE_EQ(p.kqP, 0.4);

  in.gD = 100;
  in.gA = 1;
  in.botAlgGrowthModel = Text30("Zero-order");
  // The factor is now 100 / 1 / 1000 = 0.1, so kgaf = 50 x 0.1.
  EXPECT_DOUBLE_EQ(in.build().kgaf, 5.0);
  in.botAlgGrowthModel = Text30("First-order");
  p = in.build();
  // A first-order rate is not tied to a mass of algae, so it keeps its value of 50 and can be
  // compared exactly.
  EXPECT_EQ(p.kgaf, 50.0);
  EXPECT_DOUBLE_EQ(p.botAlgCapacity, 10.0);  // converted whatever the growth model
}

// Global rate of each reach rate, 0.01 apart, so a rate linked to the wrong name shows.
RateParams distinctGlobalRates() {
  // Runs from 0.01 for vsISS to 0.23 for kdeaf in the order of the list. A rate that REACHRATES_
  // starts to link has to be added here and to the pairs of the test below, or its link goes
  // unchecked.
  RateParams g;
  double v = 0.01;
  for (double* f : {&g.vsISS, &g.khc, &g.kdcs, &g.kdc, &g.khn, &g.vsOrgN, &g.kn, &g.ki, &g.vdi, &g.khp, &g.vsOrgP,
                    &g.vsInorgP, &g.vsPhyto, &g.kdt, &g.vsDetritus, &g.ffast, &g.kga, &g.kgaf, &g.krea, &g.kdea,
                    &g.kreaf, &g.kexaf, &g.kdeaf}) {
    *f = v;
    v += 0.01;
  }
  return g;
}

// A reach rate counts as set when it is zero or greater. Zero is a real choice, a process switched
// off in that reach, and must not be replaced by the global rate.
TEST(ReachRates, RatesNotZeroOrPositiveTakeTheGlobalRateOfTheSameName) {
  const RateParams g = distinctGlobalRates();
  InputCounts counts;
  counts.nReach = 2;
  // The value -1e-300 shows that the limit is exactly zero, with no tolerance below it; NaN and
  // minus infinity have to be replaced as well.
  for (double unset : {kUnsetReachRate, -1.0, -1e-300, kNaN, -std::numeric_limits<double>::infinity()}) {
    Array1<ReachRecord> RCH(1, 3);
    RCH(1).kdc = unset;  // every other rate of reach 1 keeps the default -99999
    RCH(1).khn = 0.0;
    // Reach 2 mixes a set rate with an unset one, which shows that the choice is made rate by rate
    // and not once for the whole reach.
    RCH(2).kdc = 0.75;
    RCH(2).ffast = unset;
    REACHRATES_(g, counts, RCH);
    const ReachRecord& r = RCH(1);
    const std::pair<double, double> linked[] = {
        {r.vsISS, g.vsISS},       {r.khc, g.khc},       {r.kdcs, g.kdcs},         {r.kdc, g.kdc},
        {r.vsOrgN, g.vsOrgN},     {r.kn, g.kn},         {r.ki, g.ki},             {r.vdi, g.vdi},
        {r.khp, g.khp},           {r.vsOrgP, g.vsOrgP}, {r.vsInorgP, g.vsInorgP}, {r.vsPhyto, g.vsPhyto},
        {r.kdt, g.kdt},           {r.vsDetritus, g.vsDetritus}, {r.ffast, g.ffast}, {r.kga, g.kga},
        {r.kgaf, g.kgaf},         {r.krea, g.krea},     {r.kdea, g.kdea},         {r.kreaf, g.kreaf},
        {r.kexaf, g.kexaf},       {r.kdeaf, g.kdeaf}};
    // khn is missing from the pairs because reach 1 sets it to zero; it is checked on its own
    // next.
    for (std::size_t k = 0; k < std::size(linked); ++k) EXPECT_EQ(linked[k].first, linked[k].second) << k;
    EXPECT_EQ(r.khn, 0.0);
    EXPECT_EQ(RCH(2).kdc, 0.75);
    EXPECT_EQ(RCH(2).ffast, g.ffast);
    EXPECT_EQ(RCH(3).kdc, kUnsetReachRate);  // the record after the last reach is left alone
  }
}

// One element per case on its own reach, at water temperature T.
struct Network {
  RateParams rates;
  InputCounts counts;
  Array1<ReachRecord> RCH;
  Array1<ElementRecord> ELM;
  // Row 1 holds the water temperature and row 2 that of the sediment, with one column per element
  // and one more at the end.
  Array2<double> TE;
  TemperatureCorrectedRates k;
  WeatherNow weather;                // element i on reach i
  Array1<double> totalReaeration;   // 1/d at 20 C

  // Builds the smallest network that lets every element have rates of its own. RCH, ELM and TE
  // have one place beyond the last element, which the loop leaves untouched, while totalReaeration
  // ends at the last element.
  explicit Network(int16 nElem)
      : RCH(1, nElem + 1), ELM(1, nElem + 1), TE(1, 2, 1, nElem + 1), totalReaeration(1, nElem) {
    counts.nReach = nElem;
    counts.nElem = nElem;
    for (int16 i = 1; i <= nElem; ++i) {
      // The element keeps the address of its reach record, so RCH must not be resized or moved
      // while the network is in use.
      ELM(i).reach = &RCH(i);
      ELM(i).depth = 1.0;
      RCH(i).nElements = 1;
    }
    sizeTemperatureCorrectedRates(k, nElem);
    // Has to follow the loop, because the weather is sized from the elements and their reaches,
    // and both must be linked by then.
    sizeWeatherNow(weather, counts, ELM);
  }
  // The grouping comes first because TEMPADJUST works from the groups stored in k. Repeating it on
  // each call lets a test change a theta between two calls; without that the correction would
  // still use the old grouping.
  void adjust() {
    shareTemperatureFactors(k, rates);
    TEMPADJUST(rates, counts, ELM, TE, weather, k, totalReaeration);
  }
};

TEST(TemperatureCorrection, EachRateUsesItsOwnThetaAndTheElementsReachRate) {
  Network n(1);
  RateParams& g = n.rates;
  ReachRecord& r = n.RCH(1);
  // At 21 C the factor is theta itself.
  n.TE(1, 1) = 21.0;
  n.TE(2, 1) = 5.0;  // the sediment temperature plays no part
  g.khcTheta = 1.01, g.kdcsTheta = 1.02, g.kdcTheta = 1.03, g.kgafTheta = 1.04, g.kdeafTheta = 1.05;
  g.kreafTheta = 1.06, g.kexafTheta = 1.07, g.khnTheta = 1.08, g.khpTheta = 1.09, g.knTheta = 1.10;
  g.kdtTheta = 1.11, g.kpathTheta = 1.12, g.kiTheta = 1.13, g.kaTheta = 1.14, g.kgaTheta = 1.15;
  g.kdeaTheta = 1.16, g.kreaTheta = 1.17, g.vdiTheta = 1.18;
  // Each rate has its own number and each theta its own step, so the expected product fits just
  // the right pair. Swapping the thetas of khc and kdcs, for instance, would give 1.02 and 2.02 in
  // place of 1.01 and 2.04.
  r.khc = 1, r.kdcs = 2, r.kdc = 3, r.kgaf = 4, r.kdeaf = 5, r.kreaf = 6, r.kexaf = 7, r.khn = 8, r.khp = 9;
  r.kn = 10, r.kdt = 11, r.ki = 13, r.kga = 15, r.kdea = 16, r.krea = 17, r.vdi = 18;
  // The pathogen rate has no value per reach, so it comes from the global record, and the
  // reaeration rate comes from the element.
  g.kpath = 12;
  g.khc = 99;  // the global value of a reach rate is not used
  n.ELM(1).reaerationRate = 14;
  n.adjust();
  const TemperatureCorrectedRates& k = n.k;
  EXPECT_DOUBLE_EQ(k.KHCT(1), 1.01 * 1);
  EXPECT_DOUBLE_EQ(k.KDCST(1), 1.02 * 2);
  EXPECT_DOUBLE_EQ(k.KDCT(1), 1.03 * 3);
  EXPECT_DOUBLE_EQ(k.KGAFT(1), 1.04 * 4);
  EXPECT_DOUBLE_EQ(k.KDEAFT(1), 1.05 * 5);
  EXPECT_DOUBLE_EQ(k.KREAFT(1), 1.06 * 6);
  EXPECT_DOUBLE_EQ(k.KEXAFT(1), 1.07 * 7);
  EXPECT_DOUBLE_EQ(k.KHNT(1), 1.08 * 8);
  EXPECT_DOUBLE_EQ(k.KHPT(1), 1.09 * 9);
  EXPECT_DOUBLE_EQ(k.KNT(1), 1.10 * 10);
  EXPECT_DOUBLE_EQ(k.KDTT(1), 1.11 * 11);
  EXPECT_DOUBLE_EQ(k.KPATHT(1), 1.12 * 12);
  EXPECT_DOUBLE_EQ(k.KIT(1), 1.13 * 13);
  EXPECT_DOUBLE_EQ(k.KAT(1), 1.14 * 14);
  EXPECT_DOUBLE_EQ(k.KGAT(1), 1.15 * 15);
  EXPECT_DOUBLE_EQ(k.KDEAT(1), 1.16 * 16);
  EXPECT_DOUBLE_EQ(k.KREAT(1), 1.17 * 17);
  EXPECT_DOUBLE_EQ(k.VDIT(1), 1.18 * 18);
  // KACT is a fixed fraction of the corrected reaeration KAT, so it carries the same theta: 0.9235
  // x 15.96 is about 14.74.
  EXPECT_DOUBLE_EQ(k.KACT(1), 0.92347329854965210 * 1.14 * 14);
}

// Rates whose thetas are equal share one power per element; every factor is still exactly
// theta^(T - 20) of its own theta, also after a theta changes and the grouping is made again.
TEST(TemperatureCorrection, EqualThetasShareTheirFactor) {
  Network n(1);
  RateParams& g = n.rates;
  ReachRecord& r = n.RCH(1);
  n.TE(1, 1) = 13.7;
  // With one rate value everywhere, any difference between the results comes from the thetas
  // alone.
  r.khc = r.kdcs = r.kdc = r.kgaf = r.kdeaf = r.kreaf = r.kexaf = r.khn = r.khp = r.kn = r.kdt = r.ki = r.kga =
      r.kdea = r.krea = r.vdi = 0.3;
  g.kpath = 0.3;
  n.ELM(1).reaerationRate = 0.3;
  std::vector<double*> thetas = {&g.khcTheta, &g.kdcsTheta, &g.kdcTheta, &g.kgafTheta, &g.kdeafTheta, &g.kreafTheta,
                                 &g.kexafTheta, &g.khnTheta, &g.khpTheta, &g.knTheta, &g.kdtTheta, &g.kpathTheta,
                                 &g.kiTheta, &g.kgaTheta, &g.kdeaTheta, &g.kreaTheta, &g.vdiTheta, &g.kaTheta};
  // Must list the corrected rates in the same order as thetas above, since the checks below pair
  // the two lists by index.
  const std::vector<const Array1<double>*> corrected = {
      &n.k.KHCT, &n.k.KDCST, &n.k.KDCT, &n.k.KGAFT, &n.k.KDEAFT, &n.k.KREAFT, &n.k.KEXAFT, &n.k.KHNT, &n.k.KHPT,
      &n.k.KNT,  &n.k.KDTT,  &n.k.KPATHT, &n.k.KIT, &n.k.KGAT, &n.k.KDEAT, &n.k.KREAT, &n.k.VDIT, &n.k.KAT};
  const double groups[] = {1.047, 1.024, 1.07};
  // Deals the three values out in turn, six rates to each, so that rates with equal thetas are not
  // neighbours in the list.
  for (std::size_t t = 0; t < thetas.size(); ++t) *thetas[t] = groups[t % 3];
  for (int round = 0; round < 2; ++round) {
    n.adjust();
    // The slot count shows that powers really are shared: three at first, and four once kdcTheta
    // has left its group. The results alone could not tell sharing from eighteen separate powers.
    EXPECT_EQ(n.k.nThetaSlots, round == 0 ? 3 : 4);
    for (std::size_t t = 0; t < thetas.size(); ++t)
      EXPECT_EQ((*corrected[t])(1), std::pow(*thetas[t], 13.7 - 20.0) * 0.3) << "rate " << t;
    g.kdcTheta = 1.1;  // one of the 1.07 group gets a theta of its own
  }
}

// Element 1 sits at the reference temperature, where the exponent is 0 and the factor exactly 1,
// so its rates must come back bit for bit. Element 2 at 10 C uses the default thetas with an
// exponent of -10, which slows every rate.
TEST(TemperatureCorrection, FiguresAtTwentyAndTenDegrees) {
  Network n(2);
  for (int16 i = 1; i <= 2; ++i) {
    ReachRecord& r = n.RCH(i);
    r.khc = r.kdcs = r.kdc = r.kgaf = r.kdeaf = r.kreaf = r.kexaf = r.khn = r.khp = r.kn = r.kdt = r.ki = r.kga =
        r.kdea = r.krea = r.vdi = 0.1;
    n.ELM(i).reaerationRate = 2.0;
  }
  n.rates.kpath = 0.1;
  n.TE(1, 1) = 20.0;
  n.TE(1, 2) = 10.0;
  n.adjust();
  const TemperatureCorrectedRates& k = n.k;
  for (const Array1<double>* a : {&k.KHCT, &k.KDCST, &k.KDCT, &k.KGAFT, &k.KDEAFT, &k.KREAFT, &k.KEXAFT, &k.KHNT,
                                  &k.KHPT, &k.KNT, &k.KDTT, &k.KPATHT, &k.KIT, &k.KGAT, &k.KDEAT, &k.KREAT, &k.VDIT})
    EXPECT_EQ((*a)(1), 0.1);
  EXPECT_EQ(k.KAT(1), 2.0);
  // The total is kept before the temperature correction. It equals KAT at this element just
  // because the factor is 1 here.
  EXPECT_EQ(n.totalReaeration(1), 2.0);
  EXPECT_EQ(k.KACT(1), 0.92347329854965210 * 2.0);

  // 0.1 x 1.05^-10 with theta the single-precision 1.05 (0.061391325 with the exact 1.05).
  for (const Array1<double>* a : {&k.KHCT, &k.KDCST, &k.KDCT, &k.KDEAFT, &k.KREAFT, &k.KEXAFT, &k.KHNT, &k.KHPT,
                                  &k.KNT, &k.KDTT, &k.KIT, &k.KDEAT, &k.KREAT, &k.VDIT})
    EXPECT_NEAR((*a)(2), 0.0613913532, 1e-10);
  EXPECT_NEAR(k.KGAT(2), 0.0527749724, 1e-10);  // 0.1 x 1.066^-10
  EXPECT_NEAR(k.KGAFT(2), 0.0527749724, 1e-10);
  EXPECT_NEAR(k.KPATHT(2), 0.0508349043, 1e-10);  // 0.1 x 1.07^-10
  EXPECT_NEAR(k.KAT(2), 1.5777210611, 1e-9);      // 2 x 1.024^-10
}

// The wind part is a transfer velocity divided by the depth and added to the element's own rate,
// so halving the depth doubles it: 2 + 1.5076 at 1 m and 2 + 3.0153 at 0.5 m. Nothing is added for
// a rate labelled Specified, for "None", or for a text that is not recognised.
TEST(TemperatureCorrection, WindAddsItsTransferVelocityOverTheDepth) {
  struct Case {
    const char* model;
    ReaerationLabel label;
    double wind, depth, total;
  } cases[] = {
      {"Banks-Herrera", ReaerationLabel::Internal, 0.0, 1.0, 2.0},
      {"Banks-Herrera", ReaerationLabel::Internal, 3.0, 2.0, 2.0 + 0.6644648913 / 2},
      {"Wanninkhof", ReaerationLabel::Churchill, 5.0, 1.0, 2.0 + 1.5076260148},
      {"Wanninkhof", ReaerationLabel::Churchill, 5.0, 0.5, 2.0 + 2 * 1.5076260148},
      {"Wanninkhof", ReaerationLabel::Specified, 5.0, 1.0, 2.0},
      {"None", ReaerationLabel::Internal, 5.0, 1.0, 2.0},
      {"wanninkhof", ReaerationLabel::Internal, 5.0, 1.0, 2.0},
  };
  for (const Case& c : cases) {
    Network n(1);
    RateBlock block;
    block.windReaerationModel = Text30(c.model);
    // Takes just the wind code from a built block, so the text goes through the real conversion
    // while the other rates of the network keep their defaults.
    n.rates.windReaeration = block.build().windReaeration;
    n.weather.reach(1).windSpeed = c.wind;
    n.ELM(1).depth = c.depth;
    n.ELM(1).reaerationRate = 2.0;
    n.ELM(1).reaerationLabel = c.label;
    n.totalReaeration(1) = 77.0;  // a stale value is replaced
    n.TE(1, 1) = 20.0;
    n.adjust();
    EXPECT_NEAR(n.totalReaeration(1), c.total, 1e-9) << c.model << " " << reaerationLabelText(c.label) << " " << c.wind;
    // At 20 C the temperature factor is 1, so the corrected rate must equal the total that
    // includes the wind.
    EXPECT_EQ(n.k.KAT(1), n.totalReaeration(1));
  }
}

// With oxygen o and parameter K the enhancement is o / (K + o) for half saturation, 1 - exp(-K o)
// for the exponential and o^2 / (K + o^2) for second order; inhibition is 1 minus that. So K = 1
// and o = 3 give 0.75 and 0.25. A parameter of 0 has opposite effects: with oxygen present it
// means full enhancement in the two quotients but none in the exponential.
TEST(OxygenFactors, EnhancementAndInhibitionByCode) {
  struct Case {
    OxygenAttenuation code;
    double k, o, enhancement, inhibition;
  } cases[] = {
      {OxygenAttenuation::HalfSaturation, 0.0, 5.0, 1.0, 0.0},
      {OxygenAttenuation::Exponential, 0.0, 5.0, 0.0, 1.0},
      {OxygenAttenuation::HalfSaturation, 0.5, 0.0, 0.0, 1.0},
      {OxygenAttenuation::Exponential, 0.5, 0.0, 0.0, 1.0},
      {OxygenAttenuation::SecondOrder, 0.5, 0.0, 0.0, 1.0},
      {OxygenAttenuation::HalfSaturation, 1.0, 3.0, 0.75, 0.25},
      {OxygenAttenuation::Exponential, 0.6, 2.0, 0.6988057880877978, 0.3011942119122021},
      {OxygenAttenuation::SecondOrder, 4.0, 2.0, 0.5, 0.5},
      {OxygenAttenuation::HalfSaturation, 2.0, -1.0, -1.0, 2.0},  // a negative oxygen is not clipped
      // No oxygen and K = 0: no enhancement and full inhibition, not the 0/0 of the formula.
      {OxygenAttenuation::HalfSaturation, 0.0, 0.0, 0.0, 1.0},
      {OxygenAttenuation::SecondOrder, 0.0, 0.0, 0.0, 1.0},
      {OxygenAttenuation::HalfSaturation, -0.0, 0.0, 0.0, 1.0},
      {OxygenAttenuation::SecondOrder, 0.0, -0.0, 0.0, 1.0},
      {OxygenAttenuation::SecondOrder, 0.0, 5.0, 1.0, 0.0},
      {OxygenAttenuation::SecondOrder, 0.0, 1e-200, 1.0, 0.0},  // the square underflows; oxygen is still there
  };
  for (const Case& c : cases) {
    RateParams rates;
    rates.o2ModelCbod = rates.o2ModelNitr = rates.o2ModelDenitr = rates.o2ModelPhytoResp = rates.o2ModelBotAlgResp =
        c.code;
    rates.o2ParamCbod = rates.o2ParamNitr = rates.o2ParamDenitr = rates.o2ParamPhytoResp = rates.o2ParamBotAlgResp =
        c.k;
    // The starting value -9 matches no expected result, so an output that is not written shows as
    // a failure.
    double fCbod = -9, fNitr = -9, fDenitr = -9, fRp = -9, fRb = -9;
    SETOXYGENINHIBENHANCE(rates, c.o, fCbod, fNitr, fDenitr, fRp, fRb);
    // Four processes need oxygen and take the enhancement. Denitrification is held back by it and
    // takes the inhibition, so it is checked apart.
    for (double f : {fCbod, fNitr, fRp, fRb}) EXPECT_DOUBLE_EQ(f, c.enhancement) << static_cast<int>(c.code) << " " << c.k << " " << c.o;
    EXPECT_DOUBLE_EQ(fDenitr, c.inhibition) << static_cast<int>(c.code) << " " << c.k << " " << c.o;
  }
}

// Every process gets a different pair of code and parameter, so that the five results at o = 2
// differ and an exchanged pair shows.
TEST(OxygenFactors, EachProcessUsesItsOwnCodeAndParameter) {
  RateParams rates;
  rates.o2ModelCbod = OxygenAttenuation::HalfSaturation, rates.o2ParamCbod = 1.0;
  rates.o2ModelNitr = OxygenAttenuation::SecondOrder, rates.o2ParamNitr = 12.0;
  rates.o2ModelDenitr = OxygenAttenuation::HalfSaturation, rates.o2ParamDenitr = 6.0;
  rates.o2ModelPhytoResp = OxygenAttenuation::Exponential, rates.o2ParamPhytoResp = 0.0;
  rates.o2ModelBotAlgResp = OxygenAttenuation::SecondOrder, rates.o2ParamBotAlgResp = 4.0;
  double fCbod, fNitr, fDenitr, fRp, fRb;
  SETOXYGENINHIBENHANCE(rates, 2.0, fCbod, fNitr, fDenitr, fRp, fRb);
  EXPECT_DOUBLE_EQ(fCbod, 2.0 / 3.0);
  // Second order: 4 / (12 + 4).
  EXPECT_DOUBLE_EQ(fNitr, 0.25);
  // The inhibition, 1 - 2 / (6 + 2).
  EXPECT_DOUBLE_EQ(fDenitr, 0.75);
  // The exponential with a parameter of 0 gives 1 - exp(0), so respiration gets no enhancement
  // although oxygen is present.
  EXPECT_DOUBLE_EQ(fRp, 0.0);
  EXPECT_DOUBLE_EQ(fRb, 0.5);
}

}  // namespace
}  // namespace varnok
