#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "modules/mdllightheat.hpp"

namespace varnok {
namespace {

// Relative agreement with the hand-computed figures (worked in 40-digit arithmetic).
void expectClose(double actual, double expected, const std::string& what) {
  // The bound is relative for ordinary figures, with an absolute floor of 1e-13. Without the floor
  // an expected value of 0.0, as for unknown wind functions, would leave no room at all. For a
  // flux of 838 the bound is about 8.4e-10.
  EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected) + 1e-13) << what;
}

struct Fluxes {
  double Je, Jc, Jbr, Jan;
};

Fluxes heat(const char* wind, const char* longwave, double Tw, double Tair, double Tdew, double cloud,
            double windSpeed, double area) {
  // Only the two names are set here; the other inputs keep the defaults of the record. The wind
  // function comes first in this helper, whereas lightInputs takes the longwave model first. Both
  // are plain text, so a swap compiles and shows only as zero fluxes.
  LightHeatInputs in;
  in.windFunction = Text30(wind);
  in.longwaveModel = Text30(longwave);
  // LIGHT_ prints the sediment option at each call. The text is collected here and dropped, since
  // these tests look at the fluxes alone.
  std::ostringstream console;
  const LightHeatParams p = LIGHT_(in, console);
  Fluxes f{};
  HEATBALANCE(f.Je, f.Jc, f.Jbr, f.Jan, p, Tw, Tair, Tdew, cloud, windSpeed, area);
  return f;
}

// The inputs of records 7 to 10 (LightHeatInputs), filled from positional arguments.
LightHeatInputs lightInputs(double parFraction, double keBackground, double keLinearChl, double keNonlinearChl,
                            double keISS, double keDetritus, const char* longwave, const char* wind, double rhoWater,
                            double rhoSediment, double cpWater, double cpSediment, double diffusivity,
                            double thickness, const char* sediment) {
  // The order of the doubles is easy to get wrong: each property is given for water first, then
  // sediment, and the compiler accepts any swap. Diffusivity arrives in cm2/s and thickness in cm;
  // LIGHT_ converts them to m2/d and m.
  LightHeatInputs in;
  in.parFraction = parFraction;
  in.keBackground = keBackground;
  in.keLinearChl = keLinearChl;
  in.keNonlinearChl = keNonlinearChl;
  in.keISS = keISS;
  in.keDetritus = keDetritus;
  in.longwaveModel = Text30(longwave);
  in.windFunction = Text30(wind);
  in.rhoWater = rhoWater;
  in.rhoSediment = rhoSediment;
  in.cpWater = cpWater;
  in.cpSediment = cpSediment;
  in.sedThermalDiffusivity = diffusivity;
  in.sedThermalThickness = thickness;
  in.sedimentSimulation = Text30(sediment);
  return in;
}

// The optional values stand in a different order from lightInputs: thickness before diffusivity,
// and sediment before water. The call below puts them back in place. Calls that give values by
// position must follow the order here.
LightHeatParams light(const char* sediment, std::ostream& console, double thickness = 10, double diffusivity = 0.0035,
                      double rhoSediment = 1.6, double rhoWater = 1, double cpSediment = 0.4, double cpWater = 1) {
  return LIGHT_(lightInputs(0.47, 0.2, 0.0088, 0.054, 0.052, 0.174, "Brunt", "Adams 1", rhoWater, rhoSediment, cpWater,
                            cpSediment, diffusivity, thickness, sediment),
                console);
}

TEST(LightHeatParams, InitialRecordHoldsTheDefaults) {
  const LightHeatParams p;
  // Exact comparison works because the long figures are single-precision constants widened to
  // double: 0.47 becomes 0.4699999988079071 and 0.01 becomes 0.009999999776482582. The plain
  // double literals would not compare equal.
  EXPECT_EQ(p.parFraction, 0.4699999988079071);
  EXPECT_EQ(p.keBackground, 0.009999999776482582);
  EXPECT_EQ(p.keLinearChl, 0.0);
  EXPECT_EQ(p.keNonlinearChl, 0.0);
  EXPECT_EQ(p.keISS, 0.0);
  EXPECT_EQ(p.keDetritus, 0.0);
  EXPECT_EQ(p.rhoWater, 1.0);
  EXPECT_EQ(p.cpWater, 1.0);
  EXPECT_EQ(p.rhoSediment, 1.0);
  EXPECT_EQ(p.cpSediment, 1.0);
  EXPECT_EQ(p.sedThermalDiffusivity, 0.03024);
  EXPECT_EQ(p.sedThermalThickness, 0.1);
  EXPECT_EQ(p.longwaveModel, LongwaveModel::Brunt);
  EXPECT_TRUE(p.longwaveCloudTerm);
  EXPECT_EQ(p.windFunction, WindFunction::BradyGravesGeyer);
  EXPECT_TRUE(p.sedimentSimulation);
}

// Neighbouring numbers differ, for instance 1.1 and 2.5 for the densities, so two arguments
// exchanged on the way into the record would be noticed.
TEST(LightHeat, LightTakesEveryArgumentInItsPlace) {
  std::ostringstream console;
  const LightHeatParams p =
      LIGHT_(lightInputs(0.45, 0.3, 0.0088, 0.054, 0.052, 0.174, "Koberg", "Adams 2", 1.1, 2.5, 0.9, 0.3, 0.006, 20,
                         "Yes"),
             console);
  EXPECT_EQ(p.parFraction, 0.45);
  EXPECT_EQ(p.keBackground, 0.3);
  EXPECT_EQ(p.keLinearChl, 0.0088);
  EXPECT_EQ(p.keNonlinearChl, 0.054);
  EXPECT_EQ(p.keISS, 0.052);
  EXPECT_EQ(p.keDetritus, 0.174);
  EXPECT_EQ(p.longwaveModel, LongwaveModel::Koberg);
  // The full name Koberg switches the separate cloud factor off; the default record, with Brunt,
  // has it on.
  EXPECT_FALSE(p.longwaveCloudTerm);
  EXPECT_EQ(p.windFunction, WindFunction::Adams2);
  EXPECT_EQ(p.rhoWater, 1.1);
  EXPECT_EQ(p.rhoSediment, 2.5);
  EXPECT_EQ(p.cpWater, 0.9);
  EXPECT_EQ(p.cpSediment, 0.3);
  // The conversion is 86400 seconds per day over 10000 cm2 per m2. It is written out in this order
  // because regrouping the operations could change the last bit and break the exact comparison.
  EXPECT_EQ(p.sedThermalDiffusivity, 0.006 * 86400.0 / 10000.0);  // 0.05184 m2/d
  EXPECT_EQ(p.sedThermalThickness, 0.2);
}

TEST(LightHeat, SedimentSwitchPrintsItsLineAndAcceptsOnlyYes) {
  struct Case {
    const char* given;
    bool stored;
    const char* console;
  } cases[] = {
      {"Yes", true, " Sediment simulation option: On\n \n"},
      {"Yes   ", true, " Sediment simulation option: On\n \n"},
      {"yes", false, " Sediment simulation option: Off\n \n"},
      {"On", false, " Sediment simulation option: Off\n \n"},
      {" Yes", false, " Sediment simulation option: Off\n \n"},
      {"", false, " Sediment simulation option: Off\n \n"},
      {"No", false, " Sediment simulation option: Off\n \n"},
  };
  // Trailing blanks do not count, but a leading blank or another letter case makes the option
  // count as Off. The line holding a single blank is printed in either case.
  for (const Case& c : cases) {
    std::ostringstream console;
    const LightHeatParams p = light(c.given, console);
    EXPECT_EQ(p.sedimentSimulation, c.stored) << c.given;
    EXPECT_EQ(console.str(), c.console) << c.given;
  }
  EXPECT_EQ(std::string(kSedimentOptionOn) + "\n", " Sediment simulation option: On\n");
  EXPECT_EQ(std::string(kSedimentOptionOff) + "\n", " Sediment simulation option: Off\n");
}

TEST(LightHeat, UnsetSedimentAndWaterConstantsTakeTheirDefaults) {
  std::ostringstream console;
  // Zero and negative both count as not given for thickness, densities and heat capacities. The
  // diffusivity stays at 0.0035 here because it follows a different rule, tested below.
  for (double unset : {0.0, -2.0}) {
    const LightHeatParams p = light("Yes", console, unset, 0.0035, unset, unset, unset, unset);
    EXPECT_EQ(p.sedThermalThickness, 0.1) << unset;  // 10 cm
    // These defaults are the single-precision 1.6 and 0.4 widened to double, not the double
    // literals.
    EXPECT_EQ(p.rhoSediment, 1.600000023841858) << unset;
    EXPECT_EQ(p.cpSediment, 0.4000000059604645) << unset;
    EXPECT_EQ(p.rhoWater, 1.0) << unset;
    EXPECT_EQ(p.cpWater, 1.0) << unset;
  }
  // Only an exactly zero diffusivity is unset; a negative one is kept.
  EXPECT_EQ(light("Yes", console, 10, 0.0).sedThermalDiffusivity, 0.004999999888241291 * 86400.0 / 10000.0);
  EXPECT_EQ(light("Yes", console, 10, -0.01).sedThermalDiffusivity, -0.01 * 86400.0 / 10000.0);
  // Worked out, 0.0035 x 86400 / 10000 = 0.03024. A tiny tolerance is allowed because the product
  // and quotient may round differently from the literal.
  EXPECT_NEAR(light("Yes", console, 10, 0.0035).sedThermalDiffusivity, 0.03024, 1e-16);
  EXPECT_EQ(light("Yes", console, 2.5).sedThermalThickness, 0.025);

  // NaN takes the default for thickness and sediment density, so a plain "value <= 0" test for
  // unset would not do: it is false for NaN. The diffusivity is compared with zero only, so its
  // NaN is kept.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const LightHeatParams p = light("Yes", console, nan, nan, nan);
  EXPECT_EQ(p.sedThermalThickness, 0.1);
  EXPECT_EQ(p.rhoSediment, 1.600000023841858);
  EXPECT_TRUE(std::isnan(p.sedThermalDiffusivity));
}

TEST(LightHeat, LightExtinctionSumsBackgroundAlgaeAndSolids) {
  LightHeatParams p;
  p.keBackground = 0.2;
  p.keLinearChl = 0.0088;
  p.keNonlinearChl = 0.054;
  p.keISS = 0.052;
  p.keDetritus = 0.174;
  // 0.2 + 0.0088*8 + 0.054*8^(2/3) + 0.052*5 + 0.174*2, with the single-precision exponent.
  expectClose(LIGHTEXTINCTION(p, 2.0, 5.0, 8.0), 1.0944000089239951, "mixed water");
  // With no chlorophyll the power term is 0 as well, which leaves the background alone.
  expectClose(LIGHTEXTINCTION(p, 0.0, 0.0, 0.0), 0.2, "clear water");

  // The exponent is the single-precision 2/3: 8^0.6666666865 lies 1.65e-7 above 4.
  LightHeatParams chl;
  // The default record has a background of about 0.01, which must be cleared for the self-shading
  // term to stand alone.
  chl.keBackground = 0.0;
  chl.keNonlinearChl = 1.0;
  expectClose(LIGHTEXTINCTION(chl, 0.0, 0.0, 8.0), 4.0000001652591693, "self-shading only");
}

// Three weathers: warm air over cooler water with drier air; warm water under cool dry air
// (free convection); air and dew point above the water (condensation).
struct Weather {
  double Tw, Tair, Tdew, cloud, wind, area;
};
constexpr Weather kWarmAir{20, 25, 15, 0.5, 3, 10000};
constexpr Weather kWarmWater{25, 10, 5, 0.2, 2, 50000};
constexpr Weather kCondensing{10, 20, 14, 0.8, 4, 2000};

// Positive Je and Jc are heat leaving the water, so warm air gives a negative Jc and condensation
// a negative Je.
TEST(HeatBalance, WindFunctionsGiveEvaporationAndConduction) {
  struct Case {
    const char* wind;
    Weather w;
    double Je, Jc;
  } cases[] = {
      {"Brady-Graves-Geyer", kWarmAir, 131.20842833550492, -64.7425},
      {"Brady-Graves-Geyer", kWarmWater, 393.81009646756319, 160.74},
      {"Brady-Graves-Geyer", kCondensing, -95.381030373071585, -160.74},
      // Air lighter than over the water: no free convection.
      {"Adams 1", kWarmAir, 166.13409234517465, -81.975956957232453},
      {"Adams 1", kWarmWater, 488.15607192587106, 199.24884533230222},
      {"Adams 1", kCondensing, -140.58590253908264, -236.92109307001209},
      {"Adams 2", kWarmAir, 122.10583804897736, -60.250986313710079},
      {"Adams 2", kWarmWater, 433.69950034527203, 177.02150937930825},
      {"Adams 2", kCondensing, -95.339076033271145, -160.66929683656021},
      // Told apart on the first 20 characters only.
      {"Adams 1             and more", kWarmWater, 488.15607192587106, 199.24884533230222},
      {"Adams 2   ", kWarmWater, 433.69950034527203, 177.02150937930825},
      // Unknown functions give no evaporation and no conduction.
      {"adams 1", kWarmWater, 0.0, 0.0},
      {"Adams", kWarmWater, 0.0, 0.0},
      {"Brady", kWarmAir, 0.0, 0.0},
      {"", kWarmAir, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Weather& w = c.w;
    const Fluxes f = heat(c.wind, "Brunt", w.Tw, w.Tair, w.Tdew, w.cloud, w.wind, w.area);
    expectClose(f.Je, c.Je, std::string(c.wind) + " Je at Tw " + std::to_string(w.Tw));
    expectClose(f.Jc, c.Jc, std::string(c.wind) + " Jc at Tw " + std::to_string(w.Tw));
  }
}

TEST(HeatBalance, LongwaveModelsGiveAtmosphericRadiation) {
  // "Koberg" padded past 20 characters with more text after them: Koberg's emissivity, but the
  // whole-name test for the cloud factor fails, so the factor applies as for the others.
  const char* kobergLong = "Koberg              x";
  // For one weather the two Koberg spellings differ by the cloud factor 1 + 0.17 x cloud squared:
  // at cloud 0.5 that is 1.0425, and 745.3798 x 1.0425 = 777.0585.
  struct Case {
    const char* model;
    Weather w;
    double Jan;
  } cases[] = {
      {"Brunt", kWarmAir, 664.77010268412182},
      {"Brunt", kWarmWater, 499.00664114214779},
      {"Brunt", kCondensing, 657.5164468858899},
      {"Koberg", kWarmAir, 745.37984626375574},
      {"Koberg", kWarmWater, 472.91608550395085},
      {"Koberg", kCondensing, 704.30834255242722},
      {"Koberg  ", kCondensing, 704.30834255242722},
      {kobergLong, kWarmAir, 777.05848972996535},
      {kobergLong, kWarmWater, 476.13191488537771},
      {kobergLong, kCondensing, 780.93709022213131},
      {"Brutsaert", kWarmAir, 770.68137979612098},
      {"Brutsaert", kWarmWater, 554.21722590644873},
      {"Brutsaert", kCondensing, 760.87169358754273},
      {"Brunt               extra", kWarmWater, 499.00664114214779},
      // Unknown models give no atmospheric radiation.
      {"brunt", kWarmAir, 0.0},
      {"Stefan", kWarmWater, 0.0},
      {"", kCondensing, 0.0},
  };
  for (const Case& c : cases) {
    const Weather& w = c.w;
    const Fluxes f = heat("Brady-Graves-Geyer", c.model, w.Tw, w.Tair, w.Tdew, w.cloud, w.wind, w.area);
    expectClose(f.Jan, c.Jan, std::string("'") + c.model + "' at Tw " + std::to_string(w.Tw));
  }
}

TEST(HeatBalance, BackRadiationDependsOnTheWaterAlone) {
  struct Case {
    Weather w;
    double Jbr;
  } cases[] = {{kWarmAir, 838.1412010890215}, {kWarmWater, 896.80258358152032}, {kCondensing, 729.49758728709635}};
  // Names unknown to both selections must leave this flux untouched. It grows with the fourth
  // power of the absolute water temperature: from 20 to 25 degC, (298.15 / 293.15)^4 = 1.0700
  // takes 838.14 to 896.80.
  for (const Case& c : cases)
    for (const char* model : {"Brunt", "nothing known"}) {
      const Weather& w = c.w;
      expectClose(heat("none", model, w.Tw, w.Tair, w.Tdew, w.cloud, w.wind, w.area).Jbr, c.Jbr, model);
    }
}

// AA returns the coefficient uncapped, and the limit is applied in HEATBALANCE. The second case
// tells a single-precision limit from a double one, as the tolerance is fine enough to show a
// change of 7.3e-9 in the coefficient.
TEST(HeatBalance, KobergCoefficientIsCappedAgainstTheSinglePrecisionLimit) {
  // Tair 5 degC under full cloud: the coefficient 0.7792 is replaced by 0.735.
  expectClose(AA(5.0, 1.0 - 0.65), 0.77920069721, "coefficient");
  expectClose(heat("Brady-Graves-Geyer", "Koberg", 20, 5, 10, 1, 2, 1000).Jan, 562.00631148427256, "capped");
  // At 34.2159959 degC the clear-sky coefficient lies 7.3e-9 above 0.735, under the
  // single-precision 0.73500001430511, so it is kept.
  expectClose(heat("Brady-Graves-Geyer", "Koberg", 20, 34.2159959, 10, 0, 2, 1000).Jan, 838.00810244542678,
              "just above the double limit");
}

TEST(HeatBalance, KobergCoefficient) {
  // The second argument is the clear-sky factor: 1 without cloud, 0.35 under full cloud. This
  // first check is an absolute one to four decimals; the next holds the same value to full
  // precision.
  EXPECT_NEAR(AA(20.0, 1.0), 0.6463, 5e-5);  // clear sky
  expectClose(AA(20.0, 1.0), 0.64628284, "clear sky at 20");
  expectClose(AA(30.0, 1.0), 0.71599574, "clear sky at 30");
  expectClose(AA(0.0, 0.5), 0.72169921625, "half factor at 0");
}

TEST(HeatBalance, NanWeatherPropagates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Fluxes f = heat("Adams 1", "Koberg", 20, nan, 15, 0.5, 3, 10000);
  // The cap on Koberg's coefficient must not turn a NaN into 0.735, or bad air temperatures would
  // give a plausible flux. Back radiation stays finite because it uses the water temperature only.
  EXPECT_TRUE(std::isnan(f.Jc));
  EXPECT_TRUE(std::isnan(f.Jan));
  expectClose(f.Jbr, 838.1412010890215, "back radiation");
}

}  // namespace
}  // namespace varnok
