"""The Python module against the command line ($ZOLVO)."""
import json
import os
import subprocess
import threading

import numpy
import pytest

import zolvo

ZOLVO = os.environ["ZOLVO"]
SPEC = {
    "line": ["ACME TRADING LIMITED * LONDON *"],
    "ccw_line": ["No 01234567"],
    "centre_line": ["FOR", "DOCUMENTS"],
    "effects": [{"kind": "knock_out", "lines": 400, "tolerance": 0, "pattern": 2}],
    "seed": 7,
}


def program_png(tmp_path, spec):
    path = tmp_path / "spec.json"
    path.write_text(json.dumps({"version": 1, **spec}))
    subprocess.run([ZOLVO, "--spec", str(path), "-o", str(tmp_path / "p.png")], check=True)
    return (tmp_path / "p.png").read_bytes()


@pytest.mark.parametrize("spec", [SPEC, {"line": ["СЧЕТА * МОСКВА *"], "ink": "navy", "background": "white"}])
def test_same_png_as_the_program(tmp_path, spec):
    seal = zolvo.render(spec)
    assert seal.png() == program_png(tmp_path, spec)
    assert zolvo.render(json.dumps({"version": 1, **spec})).png() == seal.png()


def test_pixels_truth_and_formats():
    seal = zolvo.render(SPEC)
    assert seal.image.shape == (768, 768, 4) and seal.image.dtype == numpy.uint8
    inked = seal.image[:, :, 3] > 0
    assert 0 < inked.sum() < 768 * 768
    assert seal.truth["spec"]["line"] == SPEC["line"]
    assert seal.svg().startswith(b"<?xml")
    assert seal.bmp()[:2] == b"BM"
    assert seal.labels("paddleocr").startswith("seal.png\t")
    # The seed: given, kept, and the same seal again.
    assert zolvo.render(SPEC, seed=3).seed == 3
    assert (zolvo.render(SPEC, seed=3).image == zolvo.render(SPEC, seed=3).image).all()


@pytest.mark.parametrize("spec, path, words", [
    ({"line": ["A", 7]}, "line[1]", "must be a string"),
    ({"effects": [{"kind": "smear", "lines": -3}]}, "effects[0].lines", "-3"),
    ({"font": "missing.ttf", "line": ["A"]}, "font", "missing.ttf"),
    ('{"version": 1, "line": [', "", "not JSON"),
])
def test_errors_name_the_field(spec, path, words):
    with pytest.raises(zolvo.SpecError) as caught:
        zolvo.render(spec)
    assert caught.value.path == path
    assert words in str(caught.value)


def test_resources_give_the_files(tmp_path):
    font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    spec = {"line": ["Ωμέγα * ACME *"], "font": "f.ttf"}
    with open(font, "rb") as f:
        seal = zolvo.render(spec, resources={"f.ttf": f.read()})
    (tmp_path / "f.ttf").symlink_to(font)
    cwd = os.getcwd()
    os.chdir(tmp_path)
    try:
        assert seal.png() == program_png(tmp_path, spec)
    finally:
        os.chdir(cwd)


def test_iter_seals_in_order_on_threads():
    specs = [{**SPEC, "seed": s} for s in range(12)]
    alone = [zolvo.render(s).png() for s in specs]
    assert [s.png() for s in zolvo.iter_seals(specs, jobs=4)] == alone
    # Threads of the caller's own, at once.
    out = [None] * len(specs)
    def work(i):
        out[i] = zolvo.render(specs[i]).png()
    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(specs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert out == alone
