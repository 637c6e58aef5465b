// Physical and unit constants that more than one module of the model uses, each named once.
#pragma once

namespace varnok {

// Seconds of a day: flows in m3/s become m3/d, diffusivities in m2/s become m2/d.
inline constexpr double kSecondsPerDay = 86400.0;

// 0 degC in kelvin, for the radiation and saturation laws written in absolute temperature.
inline constexpr double kKelvin = 273.15;

// Solar constant, W/m2: the solar radiation at the top of the atmosphere at 1 AU.
inline constexpr double kSolarConstant = 1367.0;

// Share of the radiation a full cloud cover C = 1 holds back; the factor of a cover C is
// 1 - 0.65 C^2, for the solar radiation at the surface and for Koberg's long-wave coefficient.
inline constexpr double kCloudFactor = 0.65;

// W/m2 per cal/(cm2 d): 4.183076 J per cal, 10^4 cm2 per m2, over the 86400 s of a day.
inline constexpr double kWattsPerCalorieFlux = 0.48415231481481474;

}  // namespace varnok
