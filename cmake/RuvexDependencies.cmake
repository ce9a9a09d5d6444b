# Every library comes from Debian's packages (see scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(TBB REQUIRED)
find_package(Threads REQUIRED)
