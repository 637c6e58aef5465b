#!/usr/bin/env python3
"""Writes the long-river example model: one lowland river without tributaries, cut into elements
of 1 km, for performance work.

Usage: tools/make_long_river.py [--elements N] [--days D] [--method NAME] [--sediment Yes|No] [OUTPUT]

The defaults give examples/long_river.inp (240 elements in 12 reaches of 20 km, 2 days,
Runge-Kutta, sediment diagenesis on). More elements make a longer river with the same element
length, so the stable time step stays the same: 480 elements is twice the work of 240.
Without OUTPUT the model goes to standard output.
"""

import argparse
import math
import sys

ELEMENTS_PER_REACH = 20  # elements of 1 km each


def hourly(mean, amplitude, hour_of_max, decimals=2):
    """24 hourly values of a daily cosine cycle with its maximum at hour_of_max."""
    return [round(mean + amplitude * math.cos(2.0 * math.pi * (h - hour_of_max) / 24.0), decimals)
            for h in range(24)]


def oxygen_saturation(temperature, elevation):
    """Dissolved-oxygen saturation, mg/L, at a water temperature (C) and an elevation (m)."""
    tk = temperature + 273.15
    ln_sea_level = (-139.34411 + 1.575701e5 / tk - 6.642308e7 / tk ** 2 + 1.243800e10 / tk ** 3
                    - 8.621949e11 / tk ** 4)
    pressure_ratio = (1.0 - 2.25577e-5 * elevation) ** 5.25588
    return math.exp(ln_sea_level) * pressure_ratio


def line(values, label):
    """An hourly line: the 24 values of hours 0..23, then its label."""
    return " ".join(f"{v:g}" for v in values) + f" '{label}'"


def shade_by_hour(midday, low_sun):
    """Riparian shade: light at midday, heavy when the sun is low."""
    return [round(min(low_sun, midday + (low_sun - midday) * abs(h - 12.5) / 6.5), 2) for h in range(24)]


def quality_lines(temperature, oxygen_swing, elevation, constant, ph_mean, ph_amplitude, ph_hour_of_max):
    """The 16 hourly lines of a boundary: temperature, constituents 1 to 14, pH. `constant`
    holds the daily values of constituents 1, 2 and 4 to 14 (oxygen follows the saturation of
    each hour, raised in the afternoon by `oxygen_swing`)."""
    names = ["conductivity", "ISS", "oxygen", "slow CBOD", "fast CBOD", "organic N", "ammonium",
             "nitrate", "organic P", "inorganic P", "phytoplankton", "detritus", "pathogens", "alkalinity"]
    oxygen = [round(oxygen_saturation(t, elevation) * (1.0 + oxygen_swing * math.cos(2.0 * math.pi * (h - 14) / 24.0)), 2)
              for h, t in enumerate(temperature)]
    out = [line(temperature, "temperature")]
    values = iter(constant)
    for name in names:
        out.append(line(oxygen if name == "oxygen" else [next(values)] * 24, name))
    out.append(line(hourly(ph_mean, ph_amplitude, ph_hour_of_max), "pH"))
    return out


def degrees_minutes_seconds(decimal_degrees):
    """Whole degrees, whole minutes and seconds (to 0.1) of a positive angle."""
    seconds = round(decimal_degrees * 3600.0, 1)
    return (int(seconds // 3600), int(seconds % 3600 // 60), round(seconds % 60, 1))


def reach_line(tag, downstream_label, label, x_up, x_down, n, elev_up, elev_down, lat, lon, width,
               side_slopes=(2, 2), slope=0.0, manning=0.0, rating=(0, 0, 0, 0), dispersion=-1,
               algae_cover=0.5, sod_cover=1.0, fluxes=(0, 0, 0, 0), weir=(0, 0)):
    """One reach record: 33 items in file order."""
    items = [f"'{tag}'", f"'{downstream_label}'", f"'{label}'", x_up, x_down, n, elev_up, elev_down,
             *lat, *lon, 0, width, *side_slopes, slope, manning, *rating, dispersion, algae_cover,
             sod_cover, *fluxes, *weir]
    return " ".join(f"{v:g}" if isinstance(v, float) else str(v) for v in items)


def long_river(elements, days, method, sediment):
    n_reach = (elements + ELEMENTS_PER_REACH - 1) // ELEMENTS_PER_REACH
    length = float(elements)  # km: elements of 1 km
    slope = 0.0003
    top_elevation = 78.0 + slope * 1000.0 * length
    out = [
        "'Long river example model'",
        "'Broadwater River' 'Late summer low flow' 'Single branch, 1 km elements' 'Performance model'",
        "7 15 2022                      month, day, year",
        f"'Central' 0.00042 0.015625 {days} '{method}' 'Newton-Raphson'    zone, pCO2 (atm), step (d), days, methods",
        f"{n_reach} 1 {elements}                      reaches, headwaters, elements",
    ]

    # Reaches of 20 km from the source to the mouth; the river widens and slows downstream.
    x = length
    for r in range(1, n_reach + 1):
        n = min(ELEMENTS_PER_REACH, elements - (r - 1) * ELEMENTS_PER_REACH)
        x_down = x - n
        elev_up = round(top_elevation - slope * 1000.0 * (length - x), 2)
        elev_down = round(top_elevation - slope * 1000.0 * (length - x_down), 2)
        # The river runs south-west: 0.06 degree of latitude south and 0.1 west per reach.
        lat = degrees_minutes_seconds(38.7 - 0.06 * (r - 1))
        lon = degrees_minutes_seconds(90.2 + 0.1 * (r - 1))
        width = 40 + 10 * (r - 1) // n_reach
        out.append(reach_line(f"R{r}", f"km {x_down:g}", f"Broadwater {r}", x, x_down, n, elev_up, elev_down,
                              lat, lon, width, slope=slope, manning=0.033, algae_cover=0.3,
                              sod_cover=0.8))
        x = x_down

    out += [
        "0.47 0.3 0.0088 0.054 0.052 0.174        PAR fraction, light extinction coefficients",
        "'Bras' 2.2 0.8 'Koberg' 'Brady-Graves-Geyer'  solar, long-wave and wind-function models",
        "15 0.0064 1.6 1.0 0.4 1.0                 sediment heat: thickness, diffusivity, densities, heats",
        f"'{sediment}'                                    sediment diagenesis",
    ]

    # Point sources: a city's treatment plant a quarter of the way down, a power station's
    # cooling water halfway, a water-supply intake at three quarters.
    quarter, half, three_quarters = 0.75 * length, 0.5 * length, 0.25 * length
    out.append("3                                        point sources")
    out.append(f"'Riverton WWTP' 1 {quarter + 0.5:g} 0 1.2 21 1.5 0.7    name, branch, km, flows, temperature cycle")
    out += ["700 60 0.6", "10 2 0.5", "5.5 0.5 0.6", "10 3 0.5", "15 5 0.45", "2500 400 0.5",
            "9000 2500 0.45", "7000 1000 0.6", "700 100 0.5", "2800 600 0.5", "0 0 0", "8 2 0.5",
            "50000 20000 0.5", "190 10 0.5", "7.1 0.1 0.6"]
    out.append(f"'Broadwater power station' 1 {half + 0.5:g} 0 4.0 27 2 0.65")
    out += ["520 0 0", "8 0 0", "7.2 0 0", "1.5 0 0", "0.5 0 0", "300 0 0", "40 0 0", "900 0 0",
            "40 0 0", "50 0 0", "5 0 0", "2 0 0", "300 0 0", "140 0 0", "7.9 0 0"]
    out.append(f"'Riverton water supply' 1 {three_quarters + 0.5:g} 2.5 0 20 0 0")
    out += ["500 0 0", "8 0 0", "8 0 0", "1.5 0 0", "0.5 0 0", "300 0 0", "50 0 0", "900 0 0",
            "40 0 0", "50 0 0", "5 0 0", "2 0 0", "500 0 0", "140 0 0", "7.9 0 0"]

    # Diffuse source: groundwater along the lower half.
    out.append("1                                        diffuse sources")
    out.append(f"'Broadwater groundwater' 1 {half:g} {0.05 * length:g} 0 2.0 13    name, branch, km from/to, flows, temperature")
    out += ["650", "1", "6", "0.5", "0.2", "100", "20", "2500", "10", "30", "0", "0.1", "10", "210", "7.3"]

    out += [
        "1.0 40 7.2 1 100 1                       vsISS, gC gN gP gD gA",
        "1.024 2.69 4.57",
        "0.6 0.6 0.6 0.6 0.6 0.1 1.047 0.1 1.047 0.4 1.047 0.2 1.07 0.05",
        "0.8 1.07 0.1 1.07 0.1 1.07 0.2 1.07 0.05 0.1 0.5 0.05",
        "2.2 1.066 0.1 1.07 0.1 1.07 15 2 1.3E-5 57.6",
        "25 0.15 'Zero-order' 40 1.07 0.1 1.07 0.05 1.07 0.1 1000",
        "1.07 300 100 1.3E-5 50 25 0.23 1.07 0.5 1",
        "0.72 0.1 72 5 0.9 0.13",
        "0.8 1.07 1 1",
        "'Exponential' 'Exponential' 'Exponential' 'Exponential' 'Exponential' 'Half saturation' 'Steele'",
        "'Thackston-Dawson' 'Wanninkhof'",
        "3.93 0.5 1.5",
    ]
    out += ["-1 23*-1"] * n_reach
    out += ["1                                        daylight saving, hours",
            "F                                        downstream boundary not prescribed"]

    out.append(f"1 'Broadwater headwater' 30 {top_elevation:g} 0 0 0 0 0 0 {slope:g} 0.033 40 2 2 -1")
    out += quality_lines(hourly(22.0, 1.5, 17), 0.06, top_elevation,
                         [480, 10, 1.5, 0.8, 250, 40, 800, 30, 25, 6, 2, 200, 150], 7.9, 0.1, 16)

    # Meteorology: a hot continental summer day, slightly warmer downstream.
    for r in range(n_reach):
        out.append(line(shade_by_hour(0.05, 0.2), f"shade R{r + 1}"))
    for r in range(n_reach):
        out.append(line(hourly(26.0 + 0.1 * r, 6.0, 15), f"air temperature R{r + 1}"))
    for r in range(n_reach):
        out.append(line(hourly(17.0, 1.0, 14), f"dew point R{r + 1}"))
    for r in range(n_reach):
        out.append(line(hourly(2.5, 1.5, 15), f"wind speed R{r + 1}"))
    for r in range(n_reach):
        out.append(line(hourly(0.3, 0.25, 16), f"cloud cover R{r + 1}"))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--elements", type=int, default=240, help="number of 1 km elements (at least 20)")
    parser.add_argument("--days", type=int, default=2, help="simulated days")
    parser.add_argument("--method", default="Runge-Kutta", choices=["Euler", "Runge-Kutta", "Adaptive step"])
    parser.add_argument("--sediment", default="Yes", choices=["Yes", "No"])
    parser.add_argument("output", nargs="?", help="model file to write (default: standard output)")
    args = parser.parse_args()
    if args.elements < ELEMENTS_PER_REACH:
        parser.error(f"--elements must be at least {ELEMENTS_PER_REACH}")
    text = long_river(args.elements, args.days, args.method, args.sediment)
    if args.output:
        with open(args.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
