#!/usr/bin/python3
# VTK's flying edges on the fields bench_iso_extract wrote, on one thread: prints one JSON
# line per field with its rate in millions of cells a second, the triangle count and the
# threading VTK reports. Usage: iso_extract_vtk.py DIR (DIR/sphere.raw, DIR/gyroid.raw).
import json
import sys
import time

import vtk

FIELDS = (("sphere", 100.0), ("gyroid", 0.0))
NODES = 256


def main(directory):
    vtk.vtkSMPTools.SetBackend("Sequential")
    vtk.vtkSMPTools.Initialize(1)
    vtk.vtkMultiThreader.SetGlobalMaximumNumberOfThreads(1)
    for name, threshold in FIELDS:
        reader = vtk.vtkImageReader()
        reader.SetFileName(f"{directory}/{name}.raw")
        reader.SetDataScalarTypeToFloat()
        reader.SetDataByteOrderToLittleEndian()
        reader.SetFileDimensionality(3)
        reader.SetNumberOfScalarComponents(1)
        reader.SetDataExtent(0, NODES - 1, 0, NODES - 1, 0, NODES - 1)
        reader.Update()
        edges = vtk.vtkFlyingEdges3D()
        edges.SetInputData(reader.GetOutput())
        edges.SetValue(0, threshold)
        edges.ComputeNormalsOff()
        edges.ComputeGradientsOff()
        edges.ComputeScalarsOff()
        times = []
        for _ in range(7):
            edges.Modified()
            start = time.perf_counter()
            edges.Update()
            times.append(time.perf_counter() - start)
        times.sort()
        cells = (NODES - 1) ** 3
        print(json.dumps({
            "field": name,
            "Mvoxels_per_s": cells / times[len(times) // 2] / 1e6,
            "triangles": edges.GetOutput().GetNumberOfCells(),
            "smp_backend": vtk.vtkSMPTools.GetBackend(),
            "smp_threads": vtk.vtkSMPTools.GetEstimatedNumberOfThreads(),
            "vtk": vtk.vtkVersion.GetVTKVersion(),
        }))


if __name__ == "__main__":
    main(sys.argv[1])
