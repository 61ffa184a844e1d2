# SPDX-License-Identifier: MIT
import os
import pathlib

import pytest

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture
def sample_scene():
    return SOURCE_DIR / "examples" / "data" / "scene.xml"


@pytest.fixture
def tool():
    path = os.environ.get("VEK_TOOL")
    if not path:
        pytest.skip("VEK_TOOL names no attribute tool")
    return path


def under_sanitizer():
    return os.environ.get("VEK_PYTHON_SANITIZER")
