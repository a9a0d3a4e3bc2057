"""zolvo: round seal impressions rendered from a seal spec."""
from typing import Any, Iterable, Iterator, Mapping, Optional, Union

import numpy

__version__: str

class SpecError(ValueError):
    """A spec, or a file it names, that cannot be used."""
    path: str  # the field's path ("line[1]"), "" when no one field's
    reason: str
    def __init__(self, message: str, path: str = ..., reason: str = ...) -> None: ...

class Seal:
    """A rendered seal."""
    @property
    def image(self) -> numpy.ndarray: """height x width x 4 (RGBA) uint8 pixels."""
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def seed(self) -> int: """The seed the effects were drawn with."""
    @property
    def warnings(self) -> list[str]: ...
    @property
    def truth(self) -> dict[str, Any]: """The ground truth as Python objects."""
    def png(self) -> bytes: ...
    def bmp(self) -> bytes: ...
    def svg(self) -> bytes: ...
    def jpeg(self) -> bytes: ...
    def labels(self, format: str = ..., image_name: str = ...) -> str:
        """The label line; "paddleocr" is the one format."""

Spec = Union[Mapping[str, Any], str]

def render(spec: Spec, *, seed: Optional[int] = ..., resources: Optional[Mapping[str, bytes]] = ...) -> Seal:
    """The seal of a spec (a dict or a JSON string); resources: the bytes of the files it names."""

def iter_seals(specs: Iterable[Spec], *, jobs: int = ..., seed: Optional[int] = ...,
               resources: Optional[Mapping[str, bytes]] = ...) -> Iterator[Seal]:
    """The seals of the specs, in their order, rendered on jobs threads."""

def formats() -> list[str]: ...
