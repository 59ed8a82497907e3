// The referee of tools/syzygy_match.py: reads FENs, one a line, and
// answers "root WDL DTZ : move:WDL:DTZ ..." from Fathom's root probe (the
// tables of the folder in argv[1], the fifty-move count in argv[2]), or FAIL.
#include <tbprobe.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
int main(int argc,char**argv){ if(argc < 2 || !tb_init(argv[1])) return 1; char line[256];
 while(fgets(line,sizeof line,stdin)){ unsigned long long w=0,b=0,k=0,q=0,r=0,bi=0,n=0,p=0; int sq=56; char*c=line; 
  for(;*c&&*c!=' ';c++){ if(*c=='/'){sq-=16;continue;} if(*c>='1'&&*c<='8'){sq+=*c-'0';continue;} unsigned long long bit=1ULL<<sq; if(*c>='a') b|=bit; else w|=bit;
   switch(*c|32){case 'k':k|=bit;break;case 'q':q|=bit;break;case 'r':r|=bit;break;case 'b':bi|=bit;break;case 'n':n|=bit;break;case 'p':p|=bit;break;} sq++;}
  int turn = c[1]=='w'; unsigned res[TB_MAX_MOVES]; int rule50=argc>2?atoi(argv[2]):0;
  unsigned rr=tb_probe_root(w,b,k,q,r,bi,n,p,rule50,0,0,turn,res);
  if(rr==TB_RESULT_FAILED){printf("FAIL\n");fflush(stdout);continue;}
  printf("root %u %u :", TB_GET_WDL(rr), TB_GET_DTZ(rr));
  for(int i=0;res[i]!=TB_RESULT_FAILED;i++){ int f=TB_GET_FROM(res[i]),t=TB_GET_TO(res[i]); int pr=TB_GET_PROMOTES(res[i]);
    printf(" %c%d%c%d%s:%u:%u",'a'+f%8,f/8+1,'a'+t%8,t/8+1, pr==1?"q":pr==2?"r":pr==3?"b":pr==4?"n":"", TB_GET_WDL(res[i]),TB_GET_DTZ(res[i]));}
  printf("\n"); fflush(stdout);} }
