#include "input.hpp"

#include "modules/mdlBoundary.hpp"
#include "modules/mdlDownstream.hpp"
#include "modules/mdlReach.hpp"
#include "modules/mdlSolarCalc.hpp"
#include "modules/mdlSrcIn.hpp"
#include "modules/mdlheadwater.hpp"
#include "modules/mdllightheat.hpp"
#include "modules/mdlmeteo.hpp"
#include "modules/mdlrates.hpp"
#include "modules/mdlsystemparams.hpp"
#include "run.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/freeformat_writer.hpp"

namespace varnok {
namespace {

// The largest element count whose outlet element still has a 16-bit number.
constexpr int16 kMaxElements = 32766;

// Records 2 to 4: titles, date, time zone, CO2, step, length and methods.
struct RunHeader {
  Text30 title1, title2, title3, title4;
  double month = 0.0, day = 0.0, year = 0.0;
  Text30 timeZone;
  double pCO2 = 0.0, dtRequested = 0.0, simulationDays = 0.0;
  Text30 integrationMethod, phMethod;
};

// Records 11 and 12: the point sources, 16 reads each.
void readPointSources(FreeFormatReader& reader, InputCounts& counts, SourceInputTables& tables) {
  reader.read(counts.nPoint);
  if (counts.nPoint < 1) return;
  allocateOrStop(kSourceTablesStop, [&] { allocatePointTables(tables, counts.nPoint); });
  for (long i = 1; i <= counts.nPoint; ++i) {
    reader.read(tables.PTNAME(i), tables.PTHWID(i), tables.XPTT(i), tables.QPTTA(i), tables.QPTT(i),
                tables.TEPTTMEAN(i), tables.TEPTTAMP(i), tables.TEPTTMAXTIME(i));
    for (int j = 1; j <= 14; ++j)
      reader.read(tables.CPTTMEAN(i, j), tables.CPTTAMP(i, j), tables.CPTTMAXTIME(i, j));
    reader.read(tables.PHPTTMEAN(i), tables.PHPTTAMP(i), tables.PHPTTMAXTIME(i));
  }
}

// Records 13 and 14: the diffuse sources, 16 reads each.
void readDiffuseSources(FreeFormatReader& reader, InputCounts& counts, SourceInputTables& tables) {
  reader.read(counts.nDiffuse);
  if (counts.nDiffuse < 1) return;
  allocateOrStop(kSourceTablesStop, [&] { allocateDiffuseTables(tables, counts.nDiffuse); });
  for (long i = 1; i <= counts.nDiffuse; ++i) {
    reader.read(tables.DIFFNAME(i), tables.DIFFHWID(i), tables.XDUP(i), tables.XDDN(i), tables.QDIFA(i),
                tables.QDIF(i), tables.TEDIF(i));
    for (int j = 1; j <= 14; ++j) reader.read(tables.CDIF(i, j));
    reader.read(tables.PHIND(i));
  }
}

// Records 15 to 26, the rate block, into the rate record.
RateParams readRates(FreeFormatReader& reader, double pCO2) {
  double vsISS = 0, gC = 0, gN = 0, gP = 0, gD = 0, gA = 0;
  reader.read(vsISS, gC, gN, gP, gD, gA);
  double kaTheta = 0, roc = 0, ron = 0;
  reader.read(kaTheta, roc, ron);
  double o2ParamCbod = 0, o2ParamNitr = 0, o2ParamDenitr = 0, o2ParamPhytoResp = 0, o2ParamBotAlgResp = 0,
         khc = 0, khcTheta = 0, kdcs = 0, kdcsTheta = 0, kdc = 0, kdcTheta = 0, khn = 0, khnTheta = 0, vsOrgN = 0;
  reader.read(o2ParamCbod, o2ParamNitr, o2ParamDenitr, o2ParamPhytoResp, o2ParamBotAlgResp, khc, khcTheta, kdcs,
              kdcsTheta, kdc, kdcTheta, khn, khnTheta, vsOrgN);
  double kn = 0, knTheta = 0, ki = 0, kiTheta = 0, vdi = 0, vdiTheta = 0, khp = 0, khpTheta = 0, vsOrgP = 0,
         vsInorgP = 0, sedPO2Const = 0, kpi = 0;
  reader.read(kn, knTheta, ki, kiTheta, vdi, vdiTheta, khp, khpTheta, vsOrgP, vsInorgP, sedPO2Const, kpi);
  double kga = 0, kgaTheta = 0, krea = 0, kreaTheta = 0, kdea = 0, kdeaTheta = 0, ksnPhyto = 0, kspPhyto = 0,
         kscPhyto = 0, kLightPhyto = 0;
  reader.read(kga, kgaTheta, krea, kreaTheta, kdea, kdeaTheta, ksnPhyto, kspPhyto, kscPhyto, kLightPhyto);
  double khnxPhyto = 0, vsPhyto = 0, kgaf = 0, kgafTheta = 0, kreaf = 0, kreafTheta = 0, kexaf = 0,
         kexafTheta = 0, kdeaf = 0, botAlgCapacity = 0;
  Text30 botAlgGrowthModel;
  reader.read(khnxPhyto, vsPhyto, botAlgGrowthModel, kgaf, kgafTheta, kreaf, kreafTheta, kexaf, kexafTheta, kdeaf,
              botAlgCapacity);
  double kdeafTheta = 0, ksnBotAlg = 0, kspBotAlg = 0, kscBotAlg = 0, kLightBotAlg = 0, khnxBotAlg = 0, kdt = 0,
         kdtTheta = 0, ffast = 0, vsDetritus = 0;
  reader.read(kdeafTheta, ksnBotAlg, kspBotAlg, kscBotAlg, kLightBotAlg, khnxBotAlg, kdt, kdtTheta, ffast,
              vsDetritus);
  double q0N = 0, q0P = 0, rhoMaxN = 0, rhoMaxP = 0, kqN = 0, kqP = 0;
  reader.read(q0N, q0P, rhoMaxN, rhoMaxP, kqN, kqP);
  double kpath = 0, kpathTheta = 0, vsPathogen = 0, pathLightEff = 0;
  reader.read(kpath, kpathTheta, vsPathogen, pathLightEff);
  Text30 o2ModelCbod, o2ModelNitr, o2ModelDenitr, o2ModelPhytoResp, o2ModelBotAlgResp, phytoLightModel,
      botAlgLightModel;
  reader.read(o2ModelCbod, o2ModelNitr, o2ModelDenitr, o2ModelPhytoResp, o2ModelBotAlgResp, phytoLightModel,
              botAlgLightModel);
  Text30 reaerationModel, windReaerationModel;
  reader.read(reaerationModel, windReaerationModel);
  double userReaerationCoeff = 0, userReaerationVelocityExp = 0, userReaerationDepthExp = 0;
  reader.read(userReaerationCoeff, userReaerationVelocityExp, userReaerationDepthExp);

  return RATES_(gC, gN, gP, gD, gA, vsISS, kaTheta, roc, ron, o2ParamCbod, o2ParamNitr, o2ParamDenitr,
                o2ParamPhytoResp, o2ParamBotAlgResp, khc, khcTheta, kdcs, kdcsTheta, kdc, kdcTheta, khn, khnTheta,
                vsOrgN, kn, knTheta, ki, kiTheta, vdi, vdiTheta, khp, khpTheta, vsOrgP, vsInorgP, sedPO2Const, kpi,
                kga, kgaTheta, krea, kreaTheta, kdea, kdeaTheta, ksnPhyto, kspPhyto, kscPhyto, kLightPhyto,
                khnxPhyto, vsPhyto, botAlgGrowthModel, kgaf, kgafTheta, kreaf, kreafTheta, kexaf, kexafTheta, kdeaf,
                botAlgCapacity, kdeafTheta, ksnBotAlg, kspBotAlg, kscBotAlg, kLightBotAlg, khnxBotAlg, kdt,
                kdtTheta, ffast, vsDetritus, q0N, q0P, rhoMaxN, rhoMaxP, kqN, kqP, kpath, kpathTheta, vsPathogen,
                pathLightEff, pCO2, o2ModelCbod, o2ModelNitr, o2ModelDenitr, o2ModelPhytoResp, o2ModelBotAlgResp,
                phytoLightModel, botAlgLightModel, reaerationModel, windReaerationModel, userReaerationCoeff,
                userReaerationVelocityExp, userReaerationDepthExp);
}

// Record 32: five blocks of nReach hourly lines.
void readMeteorology(FreeFormatReader& reader, const InputCounts& counts, MeteoData& meteo) {
  Array2<double>* blocks[5] = {&meteo.SHADEHH, &meteo.TAHH, &meteo.TDHH, &meteo.UWHH, &meteo.CCHH};
  for (Array2<double>* table : blocks)
    for (int16 r = 1; r <= counts.nReach; ++r)
      readHourlyLine(reader, meteo.nHours, [&](int16 h) -> double& { return (*table)(h, r); });
}

}  // namespace

void INPUT(FreeFormatReader& reader, Run& run) {
  RoutineScope scope(reader.trace(), "INPUT");
  InputCounts& counts = run.counts;

  // Records 1 to 4.
  run.systemParams = SystemParams();
  Text30 heading;
  reader.read(heading);
  RunHeader h;
  reader.read(h.title1, h.title2, h.title3, h.title4);
  reader.read(h.month, h.day, h.year);
  reader.read(h.timeZone, h.pCO2, h.dtRequested, h.simulationDays, h.integrationMethod, h.phMethod);
  run.systemParams = SYSTEMPARAMS_(h.title1, h.title2, h.title3, h.title4, h.year, h.month, h.day, h.timeZone,
                                   h.dtRequested, h.simulationDays, h.integrationMethod, h.phMethod);

  // Record 5 and the count checks.
  reader.read(counts.nReach, counts.nHw, counts.nElem);
  if (counts.nReach < 1) fatalStop(kReachCountLog, kReachCountStop);
  if (counts.nHw < 1) fatalStop(kHeadwaterCountLog, kHeadwaterCountStop);
  if (counts.nElem < counts.nReach) fatalStop(kElementCountLog, kElementCountStop);
  if (counts.nElem > kMaxElements) fatalStop(kElementLimitLog, kElementLimitStop);

  // Record 6, the reaches; their element counts must add up to the total.
  REACH_(reader, counts, run.RCH);
  long elementSum = 0;
  for (int16 r = 1; r <= counts.nReach; ++r) elementSum += run.RCH(r).nElements;
  if (elementSum != counts.nElem) fatalStop(kElementSumLog, kElementSumStop);

  // Records 7 to 10: light, solar, heat and sediment options.
  double parFraction = 0, keBackground = 0, keLinearChl = 0, keNonlinearChl = 0, keISS = 0, keDetritus = 0;
  reader.read(parFraction, keBackground, keLinearChl, keNonlinearChl, keISS, keDetritus);
  Text30 solarModel, longwaveModel, windFunction;
  double brasTurbidity = 0, ryanStolzAtc = 0;
  reader.read(solarModel, brasTurbidity, ryanStolzAtc, longwaveModel, windFunction);
  double sedThickness = 0, sedDiffusivity = 0, rhoSediment = 0, rhoWater = 0, cpSediment = 0, cpWater = 0;
  reader.read(sedThickness, sedDiffusivity, rhoSediment, rhoWater, cpSediment, cpWater);
  Text30 sedimentOption;
  reader.read(sedimentOption);
  run.lightHeat = LIGHT_(parFraction, keBackground, keLinearChl, keNonlinearChl, keISS, keDetritus, longwaveModel,
                         windFunction, rhoWater, rhoSediment, cpWater, cpSediment, sedDiffusivity, sedThickness,
                         sedimentOption, *run.console);

  // Records 11 to 14: the sources, handed to the source module and released.
  {
    SourceInputTables tables;
    readPointSources(reader, counts, tables);
    readDiffuseSources(reader, counts, tables);
    SOURCE_(tables, run.sources, counts);
  }

  // Records 15 to 27: global and reach rates.
  run.rates = readRates(reader, h.pCO2);
  RCHRATESIN(reader, counts, run.RCH);

  // Records 28 and 29: daylight saving and the downstream switch.
  int16 daylightSaving = 0;
  reader.read(daylightSaving);
  run.siteSolar = SITESOLAR_(h.timeZone, solarModel, brasTurbidity, ryanStolzAtc, daylightSaving, counts);
  reader.read(counts.downstreamPrescribed);

  // Record 30: the headwaters; record 31: the downstream boundary when given.
  HEADWATER_(reader, counts, run.HW, run.HWRCH, run.HWB, run.RCH);
  if (counts.downstreamPrescribed) {
    DOWNSTREAM_(counts, run.downstreamBoundary);
    readHourlyQuality(reader, run.downstreamBoundary);
  }

  // Record 32: the hourly meteorology of every reach.
  run.meteo = METEODATA_(counts);
  readMeteorology(reader, counts, run.meteo);
}

}  // namespace varnok
