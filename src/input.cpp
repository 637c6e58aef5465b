/*
 * Reads the model input in one forward pass and fills the records of the run. INPUT sets the
 * order: the counts come first because they bound the loops and size the tables that later reads
 * store into. Each group of values is read into a plain input struct, local variables or temporary
 * tables, then handed to the builder of its module. Some values wait in locals until a later
 * builder needs them, such as the time zone and the CO2 pressure. The reads are positional, so
 * their order is the file format itself.
 */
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

namespace varnok {
namespace {

// The largest element count whose outlet element still has a 16-bit number.
constexpr int16 kMaxElements = 32766;

// Records 11 and 12: the point sources, 16 reads each.
void readPointSources(FreeFormatReader& reader, InputCounts& counts, SourceInputTables& tables) {
  // With a count below 1 no table is allocated and no source record is read, so the next read
  // takes the diffuse count.
  reader.read(counts.nPoint);
  if (counts.nPoint < 1) return;
  // The tables must have their size before the loop, since the reads store directly into their
  // elements.
  allocateOrStop(kSourceTablesStop, [&] { allocatePointTables(tables, counts.nPoint); });
  for (long i = 1; i <= counts.nPoint; ++i) {
    reader.read(tables.PTNAME(i), tables.PTHWID(i), tables.XPTT(i), tables.QPTTA(i), tables.QPTT(i),
                tables.TEPTTMEAN(i), tables.TEPTTAMP(i), tables.TEPTTMAXTIME(i));
    // Each constituent takes three values here, so one source uses 1 + 14 + 1 = 16 reads.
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
    // A diffuse source has a single value per constituent, where a point source has three.
    for (int j = 1; j <= 14; ++j) reader.read(tables.CDIF(i, j));
    reader.read(tables.PHIND(i));
  }
}

// Records 15 to 26, the rate block, into the rate record.
RateParams readRates(FreeFormatReader& reader, double pCO2) {
  // pCO2 is not part of this block: it was read with record 4 and must be set before RATES_ builds
  // the record.
  RateInputs r;
  r.pCO2 = pCO2;
  // The twelve reads from here match records 15 to 26 one to one. Values are matched by position
  // alone, so swapping two targets of the same type would compile and silently exchange their
  // values.
  reader.read(r.vsISS, r.gC, r.gN, r.gP, r.gD, r.gA);
  reader.read(r.kaTheta, r.roc, r.ron);
  reader.read(r.o2ParamCbod, r.o2ParamNitr, r.o2ParamDenitr, r.o2ParamPhytoResp, r.o2ParamBotAlgResp, r.khc,
              r.khcTheta, r.kdcs, r.kdcsTheta, r.kdc, r.kdcTheta, r.khn, r.khnTheta, r.vsOrgN);
  reader.read(r.kn, r.knTheta, r.ki, r.kiTheta, r.vdi, r.vdiTheta, r.khp, r.khpTheta, r.vsOrgP, r.vsInorgP,
              r.sedPO2Const, r.kpi);
  reader.read(r.kga, r.kgaTheta, r.krea, r.kreaTheta, r.kdea, r.kdeaTheta, r.ksnPhyto, r.kspPhyto, r.kscPhyto,
              r.kLightPhyto);
  reader.read(r.khnxPhyto, r.vsPhyto, r.botAlgGrowthModel, r.kgaf, r.kgafTheta, r.kreaf, r.kreafTheta, r.kexaf,
              r.kexafTheta, r.kdeaf, r.botAlgCapacity);
  reader.read(r.kdeafTheta, r.ksnBotAlg, r.kspBotAlg, r.kscBotAlg, r.kLightBotAlg, r.khnxBotAlg, r.kdt, r.kdtTheta,
              r.ffast, r.vsDetritus);
  reader.read(r.q0N, r.q0P, r.rhoMaxN, r.rhoMaxP, r.kqN, r.kqP);
  reader.read(r.kpath, r.kpathTheta, r.vsPathogen, r.pathLightEff);
  reader.read(r.o2ModelCbod, r.o2ModelNitr, r.o2ModelDenitr, r.o2ModelPhytoResp, r.o2ModelBotAlgResp,
              r.phytoLightModel, r.botAlgLightModel);
  reader.read(r.reaerationModel, r.windReaerationModel);
  reader.read(r.userReaerationCoeff, r.userReaerationVelocityExp, r.userReaerationDepthExp);
  return RATES_(r);
}

// Record 32: five blocks of nReach hourly lines.
void readMeteorology(FreeFormatReader& reader, const InputCounts& counts, MeteoData& meteo) {
  // The order of these pointers is the order of the blocks in the file. With 2 reaches the first
  // two lines fill SHADEHH for reaches 1 and 2, the next two TAHH, and so on for 10 lines.
  Array2<double>* blocks[5] = {&meteo.SHADEHH, &meteo.TAHH, &meteo.TDHH, &meteo.UWHH, &meteo.CCHH};
  for (Array2<double>* table : blocks)
    for (int16 r = 1; r <= counts.nReach; ++r)
      readHourlyLine(reader, meteo.nHours, [&](long h) -> double& { return (*table)(h, r); });
}

}  // namespace

void INPUT(FreeFormatReader& reader, Run& run) {
  RoutineScope scope(reader.trace(), "INPUT");
  InputCounts& counts = run.counts;

  // Records 1 to 4.
  run.systemParams = SystemParams();
  // The heading is read only to move past it; its text is not used afterwards.
  Text30 heading;
  reader.read(heading);
  SystemParamsInputs h;
  double pCO2 = 0.0;
  reader.read(h.title1, h.title2, h.title3, h.title4);
  reader.read(h.month, h.day, h.year);
  reader.read(h.timeZone, pCO2, h.dtRequested, h.simulationDays, h.integrationMethod, h.phMethod);
  // h stays alive after this call because its time zone is needed again by SITESOLAR_.
  run.systemParams = SYSTEMPARAMS_(h);

  // Record 5 and the count checks.
  reader.read(counts.nReach, counts.nHw, counts.nElem);
  // The counts are checked before REACH_ uses them; once nReach is at least 1, the element check
  // also ensures at least one element.
  if (counts.nReach < 1) fatalStop(kReachCountLog, kReachCountStop);
  if (counts.nHw < 1) fatalStop(kHeadwaterCountLog, kHeadwaterCountStop);
  if (counts.nElem < counts.nReach) fatalStop(kElementCountLog, kElementCountStop);
  // A total of 32766 passes and gives the outlet number 32767, the largest 16-bit integer; 32767
  // elements would leave no number for it.
  if (counts.nElem > kMaxElements) fatalStop(kElementLimitLog, kElementLimitStop);

  // Record 6, the reaches; their element counts must add up to the total.
  REACH_(reader, counts, run.RCH);
  // The sum is a long so that it can pass 32767 without wrapping: two reaches of 20000 elements
  // give 40000, which cannot equal a 16-bit total.
  long elementSum = 0;
  for (int16 r = 1; r <= counts.nReach; ++r) elementSum += run.RCH(r).nElements;
  if (elementSum != counts.nElem) fatalStop(kElementSumLog, kElementSumStop);

  // Records 7 to 10: light, solar, heat and sediment options.
  LightHeatInputs light;
  reader.read(light.parFraction, light.keBackground, light.keLinearChl, light.keNonlinearChl, light.keISS,
              light.keDetritus);
  // The solar values share a record with two light options, so one read fills both the locals and
  // `light`. The locals wait for the daylight saving value of record 28.
  Text30 solarModel;
  double brasTurbidity = 0, ryanStolzAtc = 0;
  reader.read(solarModel, brasTurbidity, ryanStolzAtc, light.longwaveModel, light.windFunction);
  reader.read(light.sedThermalThickness, light.sedThermalDiffusivity, light.rhoSediment, light.rhoWater,
              light.cpSediment, light.cpWater);
  reader.read(light.sedimentSimulation);
  run.lightHeat = LIGHT_(light, *run.console);

  // Records 11 to 14: the sources, handed to the source module and released.
  {
    // The tables live only in this block. When both counts are below 1, SOURCE_ receives them
    // unallocated.
    SourceInputTables tables;
    readPointSources(reader, counts, tables);
    readDiffuseSources(reader, counts, tables);
    SOURCE_(tables, run.sources, counts);
  }

  // Records 15 to 27: global and reach rates.
  run.rates = readRates(reader, pCO2);
  // The reach rates go into the reach records, so REACH_ must have run before.
  RCHRATESIN(reader, counts, run.RCH);

  // Records 28 and 29: daylight saving and the downstream switch.
  int16 daylightSaving = 0;
  reader.read(daylightSaving);
  run.siteSolar = SITESOLAR_(h.timeZone, solarModel, brasTurbidity, ryanStolzAtc, daylightSaving, counts);
  reader.read(counts.downstreamPrescribed);

  // Record 30: the headwaters; record 31: the downstream boundary when given.
  HEADWATER_(reader, counts, run.HW, run.HWRCH, run.HWB, run.RCH);
  // When the switch is off, the boundary is left as it was and the next lines read are the
  // meteorology.
  if (counts.downstreamPrescribed) {
    DOWNSTREAM_(counts, run.downstreamBoundary);
    readHourlyQuality(reader, run.downstreamBoundary);
  }

  // Record 32: the hourly meteorology of every reach.
  run.meteo = METEODATA_(counts);
  // METEODATA_ has to come first, because the hourly lines are stored by reference into the tables
  // of this record.
  readMeteorology(reader, counts, run.meteo);
}

}  // namespace varnok
