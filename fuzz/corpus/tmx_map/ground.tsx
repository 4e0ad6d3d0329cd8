<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="ground" tilewidth="32" tileheight="16" spacing="1" margin="2" tilecount="16" columns="4">
 <image source="ground.png" width="134" height="68"/>
 <tile id="0">
  <properties>
   <property name="kind" value="grass"/>
  </properties>
 </tile>
 <tile id="4" probability="0.5">
  <properties>
   <property name="cost" type="int" value="3"/>
   <property name="water" type="bool" value="true"/>
  </properties>
 </tile>
</tileset>
