"""A small module."""
from __future__ import annotations

import os
from typing import Optional

__all__ = ["Greeter"]


class Greeter:
    """Says hello."""

    def __init__(self, name: str) -> None:
        self.name = name

    @property
    def upper(self) -> str:
        return self.name.upper()


def main(path: Optional[str] = None) -> int:
    g = Greeter(os.path.basename(path or "x"))
    print(g.upper)
    return 0
