# The batch a researcher would otherwise write: the same CSV in, the three %VC equations (JRS2014
# with its M-spline looked up by the whole year of age) with pandas and numpy, the same CSV out.
# Usage: pandas_batch.py IN.csv SPLINE.csv OUT.csv   (SPLINE.csv: age,male,female, as 10^-4 units)
import sys

import numpy as np
import pandas as pd

source, spline_file, target = sys.argv[1:4]
df = pd.read_csv(source)
spline = pd.read_csv(spline_file).set_index("age")
male = df["sex"].astype(str).str.upper().eq("M").to_numpy()
a = df["age"].to_numpy(float)
h = df["height"].to_numpy(float)
vc = df["vc"].to_numpy(float)
row = np.floor(a).astype(int)
cell = np.where(male, spline["male"].reindex(row).to_numpy(), spline["female"].reindex(row).to_numpy())
jrs2014 = 1000 * np.where(male,
                          np.exp(-8.8317 + 2.1043 * np.log(h) - 0.1382 * np.log(a) + cell / 10000),
                          np.exp(-8.0707 + 1.9399 * np.log(h) - 0.1678 * np.log(a) + cell / 10000))
jrs2001 = 1000 * np.where(male, 0.045 * h - 0.023 * a - 2.258, 0.032 * h - 0.018 * a - 1.178)
baldwin = np.where(male, (27.63 - 0.112 * a) * h, (21.78 - 0.101 * a) * h)
for name, prediction in (("jrs2014", jrs2014), ("jrs2001", jrs2001), ("baldwin", baldwin)):
    df[name + "_pred_ml"] = np.round(prediction, 1)
    df[name + "_pct"] = np.round(vc * 100 / prediction, 1)
    df[name + "_above_80"] = (vc / prediction > 0.8).astype(int)
df.to_csv(target, index=False)
