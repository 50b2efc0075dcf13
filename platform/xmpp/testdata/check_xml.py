# Reads an XML document from the file named by argv[1] and prints each element's
# namespace-qualified tag, one per line, in document order; exits 1 when not well-formed.
import sys
import xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as e:
    print("error:", e)
    sys.exit(1)
for el in root.iter():
    print(el.tag)
