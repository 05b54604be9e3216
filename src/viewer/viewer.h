// The information viewer: pages through the built-in text and searches it.
#pragma once

int info_txt();
