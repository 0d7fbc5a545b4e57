# Help in both languages, one HTML file each (see data/README.md).
list(APPEND T10_DATA_COPY ${CMAKE_CURRENT_SOURCE_DIR}/help/Tovra10.html ${CMAKE_CURRENT_SOURCE_DIR}/help/Tovra10e.html)
