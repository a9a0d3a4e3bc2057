"""zolvo: round seal impressions rendered from a seal spec.

    import zolvo
    seal = zolvo.render({"line": ["ACME TRADING LIMITED * LONDON *"]}, seed=7)
    seal.image          # NumPy array, height x width x 4 (RGBA), uint8
    seal.png()          # the PNG the command line writes for the same spec
"""
import json as _json
from concurrent.futures import ThreadPoolExecutor as _Pool

from . import _zolvo

__version__ = _zolvo.__version__
__all__ = ["render", "iter_seals", "Seal", "SpecError", "formats"]


class SpecError(ValueError):
    """A spec, or a file it names, that cannot be used: .path is the field's
    path ("line[1]", "effects[0].lines"; "" when no one field's), .reason why."""

    def __init__(self, message, path="", reason=""):
        super().__init__(message)
        self.path = path
        self.reason = reason


def _spec_json(spec):
    if isinstance(spec, str):
        return spec
    if isinstance(spec, dict):
        return _json.dumps({"version": 1, **spec})
    raise TypeError("a seal spec is a dict or a JSON string, not %s" % type(spec).__name__)


class Seal:
    """A rendered seal."""

    def __init__(self, made):
        self._made = made
        self._truth = None

    @property
    def image(self):
        """The pixels: a NumPy array, height x width x 4 (RGBA), uint8."""
        return self._made.image

    @property
    def width(self):
        return self._made.width

    @property
    def height(self):
        return self._made.height

    @property
    def seed(self):
        """The seed the effects were drawn with."""
        return self._made.seed

    @property
    def warnings(self):
        return list(self._made.warnings)

    @property
    def truth(self):
        """The ground truth as Python objects."""
        if self._truth is None:
            self._truth = _json.loads(self._made.truth_json)
        return self._truth

    def _file(self, name):
        return self._made.file(name, SpecError)

    def png(self):
        return self._file("png")

    def bmp(self):
        return self._file("bmp")

    def svg(self):
        return self._file("svg")

    def jpeg(self):
        return self._file("jpg")

    def labels(self, format="paddleocr", image_name="seal.png"):
        """The seal's label line; "paddleocr" (PaddleOCR's detection line) is the one format."""
        if format != "paddleocr":
            raise ValueError("labels: the format is 'paddleocr'")
        return self._made.label(image_name, SpecError)


def render(spec, *, seed=None, resources=None):
    """The seal of a spec (a dict, "version" 1 assumed, or a JSON string);
    resources: the bytes of the files it names, by the name it gives them."""
    return Seal(_zolvo.render(_spec_json(spec), seed, dict(resources or {}), SpecError))


def iter_seals(specs, *, jobs=1, seed=None, resources=None):
    """The seals of the specs, in their order, rendered on jobs threads."""
    with _Pool(max_workers=max(1, jobs)) as pool:
        yield from pool.map(lambda s: render(s, seed=seed, resources=resources), specs)


def formats():
    """The image formats a seal is written in."""
    return list(_zolvo.formats())
